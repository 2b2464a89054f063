// The scan window: the area asked for in millimetres, fitted into the scanner's area and given
// in the units each engine reads.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "units.h"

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

// The window as far as it holds pixels, for telling a page's size before it is scanned: the one
// ComputeScanWindow gives where it succeeds; else each direction on its own, with no pixels in a
// direction that holds none.
ScanWindow ExpectedScanWindow(const AreaRequest& request, AreaSize area, std::uint16_t dpi);

// How an engine places a window: the step its scanned width is rounded up to, and whether it
// reads the window's origin in pixels (ESC) or in hundredths of an inch (FS).
struct WindowRule {
    std::uint32_t widthStep = 1;
    bool originInHundredths = false;
};

// Each engine scans multiples of its step (tarnwick/window_steps.h); the FS engine's step depends
// on the bits per sample. Where the rounded-up width would pass the area's right edge, each cuts
// the window there and pads the line with the last pixel (bi-level: the last byte) it scanned.
WindowRule EscWindowRule();
WindowRule FsWindowRule(std::uint32_t bitsPerSample);

// What the caller does to every delivered line to give the window asked for: the pixels to drop
// at its start, and the pixels at its end that no placement lets the engine scan, given as copies
// of the last one scanned (what the engines themselves put there in every mode but bi-level).
struct LineFit {
    std::uint32_t droppedPixels = 0;
    std::uint32_t repeatedPixels = 0;
};

// Places the window (not mirrored) so that the engine scans every pixel asked for: from an origin
// at or before the one asked for where the engine cannot start there (origins in hundredths above
// 100 dpi), and far enough from the area's right edge for the rounded-up width to fit. A window
// from near the area's origin to its right edge fits nowhere when the area's width is not a
// multiple of the step: the engine then scans the aligned part from the origin asked for, and the
// rest (fewer pixels than the step) is repeated.
LineFit PlaceWindowForEngine(ScanWindow& window, AreaSize area, std::uint16_t dpi, WindowRule rule);

// Starts the window (mirrored or not) on a row the engine can start on: the FS engine rounds its
// origin in hundredths to the nearest row, which above 100 dpi may lie before the row asked for.
// The window then reaches to the same bottom row; the result is how many rows to drop at the
// start of the page (0 when the window is left as it was).
std::uint32_t PlaceTopForEngine(ScanWindow& window, std::uint16_t dpi, WindowRule rule);

}  // namespace tarnwick::source
