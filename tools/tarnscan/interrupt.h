// Ctrl+C: the first one asks the scan to stop cleanly (the page in progress is cancelled through
// the driver); a second one ends the program at once, as the system's default does.
#pragma once

namespace tarnscan {

void InstallInterruptHandler();
bool InterruptRequested();

}  // namespace tarnscan
