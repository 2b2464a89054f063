/*
 * Joins paths below the Windows directory and returns none that exceeds its length limit.
 */
#include "windows_paths.h"

namespace ostrel {

std::optional<std::string> HalvaneProgramPath(std::string_view windowsDirectory, std::string_view program) {
    // No separator is inserted, so the program path must bring its own leading backslash.
    if (windowsDirectory.size() + program.size() > kMaxHalvanePathLength) {
        return std::nullopt;
    }
    std::string path(windowsDirectory);
    path += program;
    return path;
}

std::optional<ScreenCalPaths> ScreenCalPathsFor(std::string_view windowsDirectory) {
    ScreenCalPaths paths;
    paths.twainDirectory = std::string(windowsDirectory) + "\\TWAIN";
    paths.calibrationDirectory = paths.twainDirectory + "\\CALIBRAT";
    paths.file = paths.calibrationDirectory + "\\SCREEN.CAL";
    // The file path is the longest of the three, so this test covers both directories.
    if (paths.file.size() > kMaxPathLength) {
        return std::nullopt;
    }
    return paths;
}

}  // namespace ostrel
