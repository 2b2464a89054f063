// What --info and --list-devices print.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "command_line.h"

#include "tarnwick/record.h"

namespace tarnscan {

// The identity and capabilities PMOpenScanner wrote into the record.
void PrintScannerInfo(const ScannerRecord& record, std::FILE* out);

// What --all-options shows: every setting of the scanner's catalogue with the range this scanner
// offers and the value the command line sets, its sources with their areas and its option unit.
void PrintDeviceOptions(const ScannerRecord& record, const tarnwick::source::SettingsCatalogue& catalogue,
                        const CommandLine& options, std::FILE* out);

// --verbose: what is about to be scanned, with which scanner, into what.
void PrintScanPlan(const ScannerRecord& record, const CommandLine& options, std::FILE* out);

// A device -L and -f list.
struct ListedDevice {
    std::string name;  // what -d takes
    std::string vendor;
    std::string model;
};

// The simulator profiles, then the configured USB scanners that are present (`usbError` says why
// none could be asked for).
std::vector<ListedDevice> ListedDevices(std::string& usbError);

// -f: one entry per device by `format`: %d the device (for -d), %v vendor, %m model, %t type,
// %i index, %n newline, %% a percent sign.
void PrintDevicesFormatted(const std::string& format, std::FILE* out);

// What -d accepts: the simulator profiles (sim/README.md) and the configured USB scanners that are
// present.
void PrintDevices(std::FILE* out);

}  // namespace tarnscan
