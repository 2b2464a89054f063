#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// Longest path the ANSI file functions accept, without the terminating zero.
inline constexpr std::size_t kMaxPathLength = 259;
// Longest Halvane program path (its buffer holds 128 bytes).
inline constexpr std::size_t kMaxHalvanePathLength = 127;

// The Windows directory followed by the program path of the Halvane server ("\TWAIN_32\...").
// Nothing when the result would not fit, so the check fails cleanly instead of overflowing.
std::optional<std::string> HalvaneProgramPath(std::string_view windowsDirectory, std::string_view program);

struct ScreenCalPaths {
    std::string twainDirectory;
    std::string calibrationDirectory;
    std::string file;
};

// <windows>\TWAIN, <windows>\TWAIN\CALIBRAT and <windows>\TWAIN\CALIBRAT\SCREEN.CAL; nothing
// when the file path would be longer than the file functions accept.
std::optional<ScreenCalPaths> ScreenCalPathsFor(std::string_view windowsDirectory);

}  // namespace ostrel
