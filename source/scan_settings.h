// What a user asks of a page, and how it becomes the caller's part of the ScannerRecord: what a
// data source fills in before each page.
#pragma once

#include <cstdint>
#include <optional>

#include "image_format.h"
#include "scan_window.h"
#include "tarnwick/record.h"

namespace tarnwick::source {

enum class ScanMode { Lineart, Gray, Color, Gray16, Color48 };
enum class ScanSource { Flatbed, Adf, Transparency };

// A manual focus position goes to the scanner as position + 64 in one byte, where 0xFF asks for
// an automatic run instead: 191 cannot be set by hand.
inline constexpr std::int32_t kLowestFocusPosition = -64;
inline constexpr std::int32_t kHighestFocusPosition = 190;

struct FocusRequest {
    bool automatic = false;
    std::int32_t position = 0;  // for a manual focus
};

// The settings of a page, independent of how the user gave them.
struct ScanSettings {
    ScanMode mode = ScanMode::Color;
    std::uint16_t resolution = 300;
    AreaRequest area;
    ScanSource source = ScanSource::Flatbed;
    std::int32_t brightness = 0;
    std::int32_t sharpness = 0;
    std::uint16_t gammaX100 = 220;
    std::optional<std::uint8_t> threshold;  // absent: the scanner's own
    bool mirror = false;
};

struct IntegerRange {
    std::int32_t low = 0;
    std::int32_t high = 0;
    bool Contains(std::int32_t value) const { return value >= low && value <= high; }
};

// The record's pixel type for a mode: 0 bi-level, 2 grey, 5 colour, 8 16-bit grey, 7 48-bit colour.
std::uint32_t PixelTypeFor(ScanMode mode);
PixelKind PixelKindFor(ScanMode mode);

// 0 for the flatbed, 1 for the option unit (feeder or transparency unit).
std::uint8_t AreaSelectFor(ScanSource source);

// The scanner's area for a source, from what PMOpenScanner wrote (hundredths of an inch).
AreaSize SourceArea(const ScannerRecord& record, ScanSource source);

// The resolutions the scanner takes, from what PMOpenScanner wrote (dots per inch).
IntegerRange ResolutionRange(const ScannerRecord& record);

// Writes the settings part of the record: format, resolution (zoom 100 %), window, tone and
// the other options. Fields the settings have no value for are left at zero.
void ApplyScanSettings(const ScanSettings& settings, const ScanWindow& window, ScannerRecord& record);

}  // namespace tarnwick::source
