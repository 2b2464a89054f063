/*
 * Uses the C runtime's descriptor calls; binary mode keeps newline bytes in image data from
 * becoming CR LF.
 */
#include <fcntl.h>
#include <io.h>

#include "terminal.h"

namespace tarnscan::os {

bool IsTerminal(std::FILE* stream) { return _isatty(_fileno(stream)) != 0; }

void UseBinaryStandardOutput() { _setmode(_fileno(stdout), _O_BINARY); }

}  // namespace tarnscan::os
