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

// A library of this build by the path CMake named it with: a whole path as it is (the build
// tree's, on Linux); a path in CMake's form relative to the program (Windows, where the libraries
// go beside the program) made whole in the program's folder.
std::string BuiltLibraryPath(const std::string& path);

}  // namespace tarnwick::source::os
