// The program's exit codes; tools/tarnscan/README.md lists them for users and scripts.
#pragma once

namespace tarnscan {

enum ExitCode : int {
    kExitSuccess = 0,
    kExitScanFailed = 1,       // the driver reported an error during a page, or a setting was refused
    kExitUsage = 2,            // the command line is wrong
    kExitDriverMissing = 3,    // the driver or the port library could not be loaded
    kExitScannerNotReady = 4,  // the scanner is off, not connected or not ready (PMOpenScanner failed)
    kExitOutputFailed = 5,     // an image file could not be written
    kExitFeederEmpty = 6,      // a feeder batch found no sheet at all
    kExitAccessDenied = 7,     // the scanner is there but this user may not open it
    kExitCancelled = 130,      // Ctrl+C: the page in progress was cancelled, earlier pages were kept
};

}  // namespace tarnscan
