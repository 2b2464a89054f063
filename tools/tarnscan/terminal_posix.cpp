/*
 * Asks isatty about the stream's descriptor; POSIX has no text mode to switch off.
 */
#include <unistd.h>

#include "terminal.h"

namespace tarnscan::os {

bool IsTerminal(std::FILE* stream) { return isatty(fileno(stream)) != 0; }

void UseBinaryStandardOutput() {}

}  // namespace tarnscan::os
