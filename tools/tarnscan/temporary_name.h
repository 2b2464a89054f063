// The name of the new file a page is written to before it replaces its destination:
// ".NAME.tarnscan-PID-XXXXXX" beside NAME, the process id telling whether the run that made it
// still lives, and NAME cut short where the whole would not fit in one file name.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

namespace tarnscan {

// The letters that end a temporary name and make it unique.
constexpr std::size_t kTemporarySuffixLength = 6;

// The temporary name of `fileName` (a name without folder) for process `processId`, less its
// suffix, cut so that with the suffix it is at most `maxNameLength` bytes long.
std::string TemporaryNamePrefix(const std::string& fileName, unsigned long processId, std::size_t maxNameLength);

// What a folder entry is to the destination `fileName`.
struct TemporaryNameMatch {
    bool matches = false;                     // a temporary name of `fileName`
    std::optional<unsigned long> processId;  // absent in names made before they carried one
};
TemporaryNameMatch MatchTemporaryName(const std::string& entry, const std::string& fileName,
                                      std::size_t maxNameLength);

}  // namespace tarnscan
