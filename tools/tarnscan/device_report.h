// What --info and --list-devices print.
#pragma once

#include <cstdio>

#include "tarnwick/record.h"

namespace tarnscan {

// The identity and capabilities PMOpenScanner wrote into the record.
void PrintScannerInfo(const ScannerRecord& record, std::FILE* out);

// The simulated scanners -d accepts (profile names of sim/README.md).
void PrintSimulatorProfiles(std::FILE* out);

}  // namespace tarnscan
