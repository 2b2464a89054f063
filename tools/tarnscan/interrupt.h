// Ctrl+C, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break and closing the console): the first
// one asks the scan to stop cleanly (the page in progress is cancelled through the driver); a
// second one ends the program at once, after removing the file of the page in progress. Either
// way the program exits with kExitCancelled. A reader of standard output that goes away is a
// failed write, not a signal that ends the program.
#pragma once

#include <string>

namespace tarnscan {

void InstallInterruptHandler();
bool InterruptRequested();

// The file to remove when the program ends at once (empty: none).
void RemoveOnAbruptEnd(const std::string& path);

// While the program waits for something that cannot be cancelled (the driver's automatic focus,
// a FIFO's reader), the first interrupt ends the program at once too: there is no page to cancel
// and nothing written yet.
void EndAtOnceOnInterrupt(bool atOnce);

enum class LineWait { Line, EndOfInput, Interrupted };

// Reads a line from standard input and drops it; an interrupt ends the wait at once.
LineWait WaitForLine();

}  // namespace tarnscan
