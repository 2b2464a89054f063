// What runs that were ended before they could clean up (SIGKILL, a power cut) left beside a
// destination: the new file of their unfinished page (temporary_name.h).
#pragma once

#include <cstdio>
#include <string>

namespace tarnscan {

// Looks beside the file `path` leads to for those files. One that this user's run made and whose
// process has ended is surely such a leftover: it is removed when `remove` is set. Each of the
// others, and each one not removed, is named on `messages` for the user to decide.
void TidyAfterEarlierRuns(const std::string& path, bool remove, std::FILE* messages);

}  // namespace tarnscan
