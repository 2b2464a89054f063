// What --info and --list-devices print.
#pragma once

#include <cstdio>

#include "tarnwick/record.h"

namespace tarnscan {

// The identity and capabilities PMOpenScanner wrote into the record.
void PrintScannerInfo(const ScannerRecord& record, std::FILE* out);

// What --all-options shows: the settings this scanner offers, its sources with their areas, its
// option unit and whether it has focus control.
void PrintDeviceOptions(const ScannerRecord& record, bool focusControl, std::FILE* out);

// What -d accepts: the simulator profiles (sim/README.md) and the configured USB scanners that are
// present.
void PrintDevices(std::FILE* out);

}  // namespace tarnscan
