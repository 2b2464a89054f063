/*
 * Returns the path only for lengths 1 to MAX_PATH - 1; zero means failure, larger values a short
 * buffer.
 */
#include "windows_directory.h"

#include <windows.h>

namespace ostrel {

std::optional<std::string> WindowsDirectory() {
    char path[MAX_PATH];
    const UINT length = GetWindowsDirectoryA(path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return std::nullopt;
    return std::string(path, length);
}

}  // namespace ostrel
