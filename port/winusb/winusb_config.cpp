/*
 * Derives the path of tessport.conf from the module that contains this code, not from the program
 * that loaded it or its current directory.
 */
#include "winusb_config.h"

#include <windows.h>

namespace tessport_winusb {

std::string ModuleFolder() {
    HMODULE module = nullptr;
    // Any address inside the module identifies it; the reference count stays unchanged, so there
    // is nothing to free.
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&ModuleFolder), &module)) {
        return {};
    }
    std::string path(MAX_PATH, '\0');
    for (;;) {
        const DWORD length = GetModuleFileNameA(module, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        // A length equal to the buffer's size means a truncated path: the buffer then grows, 260
        // to 520 characters, and the call is repeated.
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    const std::size_t slash = path.find_last_of("\\/");
    return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::vector<std::string> ConfigFiles() {
    const std::string folder = ModuleFolder();
    if (folder.empty()) return {};
    return {folder + "tessport.conf"};
}

}  // namespace tessport_winusb
