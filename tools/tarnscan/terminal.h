// Terminals and standard output. One implementation per OS (terminal_posix.cpp, terminal_win32.cpp).
#pragma once

#include <cstdio>

namespace tarnscan::os {

bool IsTerminal(std::FILE* stream);

// Standard output in binary mode, for image data.
void UseBinaryStandardOutput();

}  // namespace tarnscan::os
