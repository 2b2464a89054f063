// The scan window: the area asked for in millimetres, fitted into the scanner's area and given
// in the units each engine reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick::source {

// The scan area as asked for, in millimetres; an absent value takes the scanner's area.
struct AreaRequest {
    std::optional<double> left;
    std::optional<double> top;
    std::optional<double> width;
    std::optional<double> height;
};

// The scanner's area for the selected source, in hundredths of an inch.
struct AreaSize {
    std::uint32_t width = 0;
    std::uint32_t height = 0;
};

struct ScanWindow {
    // At the scan resolution: the ESC engine reads these.
    std::uint32_t leftPixels = 0;
    std::uint32_t topPixels = 0;
    std::uint32_t widthPixels = 0;
    std::uint32_t heightPixels = 0;
    // In hundredths of an inch: the FS engine computes its origin from these.
    std::uint32_t left = 0;
    std::uint32_t top = 0;
};

// A window that reaches past the area is cut at the area's edge. Fails with a message when the
// window starts outside the area or holds no pixel.
bool ComputeScanWindow(const AreaRequest& request, AreaSize area, std::uint16_t dpi, ScanWindow& window,
                       std::string& error);

// The ESC engine widens a window to a multiple of 8 pixels and refuses one that starts less than
// 8 pixels before the area's right edge. Such a window is moved to be scanned 8 pixels wide,
// ending at the edge; the result is how many pixels to drop at the start of each line (0 when
// the window is left as it was). The FS engine places its window from the origin in hundredths
// of an inch and is not helped by this.
std::uint32_t WidenNarrowWindowAtEdge(ScanWindow& window, AreaSize area, std::uint16_t dpi);

}  // namespace tarnwick::source
