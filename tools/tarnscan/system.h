// What the program needs from the operating system: loading libraries, the environment and
// terminals. One implementation per OS (system_posix.cpp, system_win32.cpp).
#pragma once

#include <cstdio>
#include <string>

namespace tarnscan::os {

// Loads a shared library. With `shareSymbols` a library loaded later that asks for it by its
// bare name gets this one (a port library loaded before the driver).
void* OpenLibrary(const std::string& path, bool shareSymbols, std::string& error);
void* LibrarySymbol(void* library, const char* name);
void CloseLibrary(void* library);

void SetEnvironment(const char* name, const std::string& value);

bool IsTerminal(std::FILE* stream);

// Standard output in binary mode, for image data.
void UseBinaryStandardOutput();

}  // namespace tarnscan::os
