/*
 * Builds the program's path from the Windows directory and a string resource, then tries to open
 * it; a failure at each step counts as absent.
 */
#include "halvane_check.h"

#include <windows.h>

#include "../core/windows_paths.h"
#include "../resource_ids.h"
#include "module.h"
#include "windows_directory.h"

namespace ostrel {

bool HalvanePresent() {
    const std::optional<std::string> windows = WindowsDirectory();
    if (!windows) return false;
    const std::optional<std::string> path = HalvaneProgramPath(*windows, LoadAnsiText(IDS_HALVANE_PROGRAM));
    if (!path) return false;
    // The handle serves only as the test, and OPEN_EXISTING keeps a missing file from being
    // created.
    HANDLE program = CreateFileA(path->c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    if (program == INVALID_HANDLE_VALUE) return false;
    CloseHandle(program);
    return true;
}

}  // namespace ostrel
