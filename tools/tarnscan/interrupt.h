// Ctrl+C, SIGTERM and SIGHUP (on Windows Ctrl+C, Ctrl+Break and closing the console): the first
// one asks the scan to stop cleanly (the page in progress is cancelled through the driver); a
// second one ends the program at once, as the system's default does, after removing the file of
// the page in progress.
#pragma once

#include <string>

namespace tarnscan {

void InstallInterruptHandler();
bool InterruptRequested();

// The file to remove when the program ends at once (empty: none).
void RemoveOnAbruptEnd(const std::string& path);

// While a driver call that cannot be cancelled runs (automatic focus), the first interrupt ends
// the program at once too: there is no page to cancel and nothing written yet.
void EndAtOnceOnInterrupt(bool atOnce);

}  // namespace tarnscan
