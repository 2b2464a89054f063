#include <windows.h>

#include <cstdlib>

#include "system.h"

namespace tarnwick::source::os {

// The shareSymbols flag has no counterpart: the driver loads tessport.dll from its own directory.
void* OpenLibrary(const std::string& path, bool, std::string& error) {
    HMODULE library = LoadLibraryA(path.c_str());
    if (library == nullptr) error = "cannot load " + path + " (Windows error " + std::to_string(GetLastError()) + ")";
    return library;
}

void* LibrarySymbol(void* library, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(library), name));
}

void CloseLibrary(void* library) { FreeLibrary(static_cast<HMODULE>(library)); }

// The C run-time's copy of the environment, which getenv in the port library reads.
void SetEnvironment(const char* name, const std::string& value) { _putenv_s(name, value.c_str()); }

// An empty value removes the variable.
void UnsetEnvironment(const char* name) { _putenv_s(name, ""); }

std::string BuiltLibraryPath(const std::string& path) {
    const bool whole = path.empty() || path.find(':') != std::string::npos || path[0] == '\\' || path[0] == '/';
    if (whole) return path;
    char program[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, program, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return path;
    std::string folder(program, length);
    folder.erase(folder.find_last_of('\\') + 1);
    for (const char c : path) folder += c == '/' ? '\\' : c;
    return folder;
}

}  // namespace tarnwick::source::os
