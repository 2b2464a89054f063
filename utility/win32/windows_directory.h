#pragma once

#include <optional>
#include <string>

namespace ostrel {

// The Windows directory in the ANSI code page; nothing when it cannot be read or does not fit
// the file functions' path limit.
std::optional<std::string> WindowsDirectory();

}  // namespace ostrel
