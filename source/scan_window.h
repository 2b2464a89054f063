// The scan window: the area asked for in millimetres, fitted into the scanner's area and given
// in the units each engine reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace tarnwick::source {

inline constexpr double kMillimetresPerInch = 25.4;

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

// How an engine places a window at the area's right edge: the narrowest window it scans there,
// and whether it reads the window's origin in pixels (ESC) or in hundredths of an inch (FS).
struct EdgeRule {
    std::uint32_t narrowestPixels = 0;
    bool originInHundredths = false;
};

// The ESC engine widens every window to a multiple of 8 pixels; the FS engine scans multiples of
// 16 pixels for bi-level and 16-bit samples and of 2 otherwise. Each refuses a window whose origin
// leaves less room than that before the right edge.
EdgeRule EscEdgeRule();
EdgeRule FsEdgeRule(bool bilevelOrDeepSamples);

// A window that starts too close to the area's right edge for the engine is moved to start far
// enough from the edge and reaches to it; the result is how many pixels to drop at the start of
// each line to give the window asked for (0 when the window is left as it was).
std::uint32_t WidenNarrowWindowAtEdge(ScanWindow& window, AreaSize area, std::uint16_t dpi, EdgeRule rule);

}  // namespace tarnwick::source
