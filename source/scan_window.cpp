#include "scan_window.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "tarnwick/window_steps.h"

namespace tarnwick::source {

namespace {

struct Span {
    std::uint32_t startPixels = 0;
    std::uint32_t lengthPixels = 0;
    std::uint32_t startHundredths = 0;
};

// Whole pixels that lie inside the area at this resolution.
std::uint32_t AreaPixels(std::uint32_t areaHundredths, std::uint16_t dpi) {
    return static_cast<std::uint32_t>(std::uint64_t{areaHundredths} * dpi / 100);
}

// The pixel the FS engine starts at for an origin in hundredths of an inch: the nearest one.
std::uint32_t EngineOrigin(std::uint32_t hundredths, std::uint16_t dpi) {
    return static_cast<std::uint32_t>((std::uint64_t{hundredths} * dpi + 50) / 100);
}

// The largest origin in hundredths that the FS engine starts at `pixels` or before: at `pixels`
// itself up to 100 dpi; above, where no hundredth lands on it, at the nearest pixel before. Never
// after it: a window that ends at the area's edge would reach past it (the scanner refuses that).
std::uint32_t Hundredths(std::uint32_t pixels, std::uint16_t dpi) {
    return static_cast<std::uint32_t>((std::uint64_t{pixels} * 100 + 49) / dpi);
}

// The pixel (or row) the engine starts at when given `pixel` (or its hundredths).
std::uint32_t EngineStart(std::uint32_t pixel, std::uint16_t dpi, WindowRule rule) {
    return rule.originInHundredths ? EngineOrigin(Hundredths(pixel, dpi), dpi) : pixel;
}

std::uint32_t RoundUp(std::uint32_t value, std::uint32_t step) { return (value + step - 1) / step * step; }

std::string Millimetres(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f mm", value);
    return text;
}

// One direction of the window: start and length in millimetres (length absent: to the edge),
// fitted into an area of `areaHundredths`.
bool FitSpan(std::optional<double> start, std::optional<double> length, std::uint32_t areaHundredths,
             std::uint16_t dpi, const char* direction, Span& span, std::string& error) {
    const double areaMm = HundredthsToMillimetres(areaHundredths);
    const double startMm = start.value_or(0);
    if (startMm >= areaMm) {
        error = std::string("the scan area starts ") + Millimetres(startMm) + " from the " + direction +
                " edge, outside the scanner's " + Millimetres(areaMm) + " area";
        return false;
    }
    const double endMm = std::min(areaMm, startMm + length.value_or(areaMm));
    const std::uint32_t areaPixels = AreaPixels(areaHundredths, dpi);
    const auto startPixels = static_cast<std::uint32_t>(std::lround(MillimetresToUnits(startMm, dpi)));
    const auto endPixels =
        std::min(areaPixels, static_cast<std::uint32_t>(std::lround(MillimetresToUnits(endMm, dpi))));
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

ScanWindow ExpectedScanWindow(const AreaRequest& request, AreaSize area, std::uint16_t dpi) {
    ScanWindow window;
    std::string error;
    if (ComputeScanWindow(request, area, dpi, window, error)) return window;
    window = {};
    ScanWindow part;
    if (ComputeScanWindow({request.left, std::nullopt, request.width, std::nullopt}, area, dpi, part, error)) {
        window.widthPixels = part.widthPixels;
    }
    if (ComputeScanWindow({std::nullopt, request.top, std::nullopt, request.height}, area, dpi, part, error)) {
        window.heightPixels = part.heightPixels;
    }
    return window;
}

WindowRule EscWindowRule() { return WindowRule{kEscWindowStep, false}; }

WindowRule FsWindowRule(std::uint32_t bitsPerSample) { return WindowRule{FsWindowStep(bitsPerSample), true}; }

LineFit PlaceWindowForEngine(ScanWindow& window, AreaSize area, std::uint16_t dpi, WindowRule rule) {
    const std::uint32_t areaPixels = AreaPixels(area.width, dpi);
    const std::uint32_t end = window.leftPixels + window.widthPixels;
    auto reachable = [&](std::uint32_t pixel) { return EngineStart(pixel, dpi, rule); };
    // The engine scans its rounded-up width; where that passes the area's edge it cuts the window
    // and pads the line with the last pixel (bi-level: byte) it scanned.
    auto fits = [&](std::uint32_t left) { return left + RoundUp(end - left, rule.widthStep) <= areaPixels; };
    const std::uint32_t origin = reachable(window.leftPixels);
    std::uint32_t left = origin;
    while (left > 0 && !fits(left)) left = reachable(left - 1);
    std::uint32_t scannedEnd = end;
    if (!fits(left)) {
        // Every origin before this one reaches less far.
        left = origin;
        const std::uint32_t alignedEnd = left + (areaPixels - left) / rule.widthStep * rule.widthStep;
        // An area narrower than one step: nothing asked for to repeat, the engine's padding stays.
        if (alignedEnd > window.leftPixels) scannedEnd = alignedEnd;
    }
    const LineFit fit{window.leftPixels - left, end - scannedEnd};
    window.leftPixels = left;
    window.widthPixels = scannedEnd - left;
    window.left = Hundredths(left, dpi);
    return fit;
}

std::uint32_t PlaceTopForEngine(ScanWindow& window, std::uint16_t dpi, WindowRule rule) {
    const std::uint32_t top = EngineStart(window.topPixels, dpi, rule);
    const std::uint32_t dropped = window.topPixels - top;
    window.topPixels = top;
    window.heightPixels += dropped;
    window.top = Hundredths(top, dpi);
    return dropped;
}

}  // namespace tarnwick::source
