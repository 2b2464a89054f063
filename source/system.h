// What the caller layer needs from the operating system: loading libraries and the
// environment. One implementation per OS (system_posix.cpp, system_win32.cpp).
#pragma once

#include <string>

namespace tarnwick::source::os {

// Loads a shared library. With `shareSymbols` a library loaded later that asks for it by its
// bare name gets this one (a port library loaded before the driver).
void* OpenLibrary(const std::string& path, bool shareSymbols, std::string& error);
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

void SetEnvironment(const char* name, const std::string& value);
void UnsetEnvironment(const char* name);

}  // namespace tarnwick::source::os
