#include "scan_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace tarnwick::source {

namespace {

struct Span {
    std::uint32_t startPixels = 0;
    std::uint32_t lengthPixels = 0;
    std::uint32_t startHundredths = 0;
};

constexpr std::uint32_t kEscWindowStep = 8;
constexpr std::uint32_t kFsPackedWindowStep = 16;
constexpr std::uint32_t kFsByteWindowStep = 2;

// Whole pixels that lie inside the area at this resolution.
std::uint32_t AreaPixels(std::uint32_t areaHundredths, std::uint16_t dpi) {
    return static_cast<std::uint32_t>(std::uint64_t{areaHundredths} * dpi / 100);
}

// A pixel start in hundredths of an inch. The FS engine turns it back into pixels at the scan
// resolution, truncating: an origin rounded up would start below the pixel start, and a window
// that ends at the area's edge would reach past it (the scanner refuses such a window).
std::uint32_t Hundredths(std::uint32_t pixels, std::uint16_t dpi) {
    return static_cast<std::uint32_t>(std::uint64_t{pixels} * 100 / dpi);
}

std::string Millimetres(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f mm", value);
    return text;
}

// One direction of the window: start and length in millimetres (length absent: to the edge),
// fitted into an area of `areaHundredths`.
bool FitSpan(std::optional<double> start, std::optional<double> length, std::uint32_t areaHundredths,
             std::uint16_t dpi, const char* direction, Span& span, std::string& error) {
    const double areaMm = areaHundredths * kMillimetresPerInch / 100;
    const double startMm = start.value_or(0);
    if (startMm >= areaMm) {
        error = std::string("the scan area starts ") + Millimetres(startMm) + " from the " + direction +
                " edge, outside the scanner's " + Millimetres(areaMm) + " area";
        return false;
    }
    const double endMm = std::min(areaMm, startMm + length.value_or(areaMm));
    const std::uint32_t areaPixels = AreaPixels(areaHundredths, dpi);
    const auto startPixels = static_cast<std::uint32_t>(std::lround(startMm * dpi / kMillimetresPerInch));
    const auto endPixels =
        std::min(areaPixels, static_cast<std::uint32_t>(std::lround(endMm * dpi / kMillimetresPerInch)));
    if (endPixels <= startPixels) {
        error = std::string("the scan area's ") + (direction[0] == 'l' ? "width" : "height") +
                " is less than one pixel at " + std::to_string(dpi) + " dpi";
        return false;
    }
    span.startPixels = startPixels;
    span.lengthPixels = endPixels - startPixels;
    span.startHundredths = Hundredths(startPixels, dpi);
    return true;
}

}  // namespace

bool ComputeScanWindow(const AreaRequest& request, AreaSize area, std::uint16_t dpi, ScanWindow& window,
                       std::string& error) {
    Span horizontal;
    Span vertical;
    if (!FitSpan(request.left, request.width, area.width, dpi, "left", horizontal, error)) return false;
    if (!FitSpan(request.top, request.height, area.height, dpi, "top", vertical, error)) return false;
    window.leftPixels = horizontal.startPixels;
    window.widthPixels = horizontal.lengthPixels;
    window.left = horizontal.startHundredths;
    window.topPixels = vertical.startPixels;
    window.heightPixels = vertical.lengthPixels;
    window.top = vertical.startHundredths;
    return true;
}

EdgeRule EscEdgeRule() { return EdgeRule{kEscWindowStep, false}; }

EdgeRule FsEdgeRule(bool bilevelOrDeepSamples) {
    return EdgeRule{bilevelOrDeepSamples ? kFsPackedWindowStep : kFsByteWindowStep, true};
}

std::uint32_t WidenNarrowWindowAtEdge(ScanWindow& window, AreaSize area, std::uint16_t dpi, EdgeRule rule) {
    const std::uint32_t areaPixels = AreaPixels(area.width, dpi);
    // Where the engine starts the window: the FS engine turns the hundredths back into pixels.
    const std::uint32_t start = rule.originInHundredths ? AreaPixels(window.left, dpi) : window.leftPixels;
    if (areaPixels < rule.narrowestPixels || areaPixels - start >= rule.narrowestPixels) return 0;
    std::uint32_t left = areaPixels - rule.narrowestPixels;
    window.left = Hundredths(left, dpi);
    if (rule.originInHundredths) left = AreaPixels(window.left, dpi);
    const std::uint32_t dropped = start - left;
    window.leftPixels = left;
    window.widthPixels = areaPixels - left;
    return dropped;
}

}  // namespace tarnwick::source
