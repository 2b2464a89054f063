/*
 * Implements the loader functions with the Win32 API, building the DLL's full path from the
 * running executable's own path.
 */
#include <windows.h>

#include <cstring>

#include "dynamic_library.h"

namespace tarnwick::test {

// tarnwick.dll is copied beside each test executable, next to the port library it uses.
void* OpenDriverLibrary(std::string& error) {
    char path[MAX_PATH];
    DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    // A length of MAX_PATH means the path was cut off, so it counts as a failure just as 0 does.
    char* slash = length != 0 && length < MAX_PATH ? std::strrchr(path, '\\') : nullptr;
    // sizeof includes the backslash and the terminator, so the bound covers all that the strcpy
    // below writes.
    if (slash == nullptr || (slash - path) + sizeof "\\tarnwick.dll" > MAX_PATH) {
        error = "cannot find the executable's directory";
        return nullptr;
    }
    std::strcpy(slash + 1, "tarnwick.dll");
    HMODULE module = LoadLibraryA(path);
    if (module == nullptr) error = "LoadLibrary failed with " + std::to_string(GetLastError());
    return module;
}

void* LibrarySymbol(void* module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void CloseLibrary(void* module) { FreeLibrary(static_cast<HMODULE>(module)); }

}  // namespace tarnwick::test
