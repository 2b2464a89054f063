// Where the scanner's window goes: aligned to what the scanner accepts at a sample depth and
// clipped to the scan area.
#pragma once

#include <cstdint>

namespace tarnwick::fs {

// The widest window the scanner is asked for (and the widest line delivered).
inline constexpr std::uint32_t kMaxScanWidth = 0x7FF0;

struct ScanWindow {
    std::uint32_t left;      // pixels from the area's origin
    std::uint32_t width;     // pixels the scanner sends per line; 0 when nothing of the window is left
    std::int16_t padPixels;  // pixels the delivered line has beyond the scanned ones, never negative
};

// x and width: the requested window (width at most kMaxScanWidth); areaWidth: the area's
// width, all in pixels at the scan resolution. Mirrored windows keep their right edge.
ScanWindow PlaceWindow(std::uint32_t x, std::uint32_t width, std::uint32_t areaWidth, std::uint32_t depth,
                       bool mirror);

}  // namespace tarnwick::fs
