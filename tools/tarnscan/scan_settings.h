// The caller's part of the ScannerRecord: what a data source fills in before each page.
#pragma once

#include <cstdint>

#include "command_line.h"
#include "image_format.h"
#include "scan_window.h"
#include "tarnwick/record.h"

namespace tarnscan {

// The record's pixel type for a mode: 0 bi-level, 2 grey, 5 colour, 8 16-bit grey, 7 48-bit colour.
std::uint32_t PixelTypeFor(ScanMode mode);
PixelKind PixelKindFor(ScanMode mode);

// 0 for the flatbed, 1 for the option unit (feeder or transparency unit).
std::uint8_t AreaSelectFor(ScanSource source);

// The scanner's area for a source, from what PMOpenScanner wrote (hundredths of an inch).
AreaSize SourceArea(const ScannerRecord& record, ScanSource source);

// Writes the settings part of the record: format, resolution (zoom 100 %), window, tone and
// the other options. Fields the program offers no option for are left at zero.
void ApplyScanSettings(const CommandLine& options, const ScanWindow& window, ScannerRecord& record);

}  // namespace tarnscan
