// Where the scan window goes on the scanner's area, and how many pixels the line routines
// add or drop to give the caller the width asked for.
#pragma once

#include <cstdint>

namespace tarnwick {

struct WindowRequest {
    std::uint32_t widest;      // widest window the area allows at the scan resolution, in pixels
    std::uint32_t left;        // requested left edge, pixels
    std::uint32_t width;       // requested width, pixels
    bool scannerMirrors;       // the scanner mirrors the scan itself (anchored at the right edge)
    bool mirrorRequested;      // the caller asked for a mirrored image
    bool mirrorCorrectionOff;  // the caller's rule that suppresses the mirror correction
};

struct WindowPlacement {
    std::uint32_t x;
    std::uint32_t width;       // a multiple of 8 unless it was cut to the widest window
    std::uint32_t padPixels;   // what the line routines add, or drop in front when skipLeading
    bool skipLeading;          // the scanned line starts with padPixels pixels the caller did not ask for
};

WindowPlacement PlaceWindow(const WindowRequest& request);

// The widest window: the area's width (pixels at the top resolution) at resolution x zoom.
std::uint32_t WidestWindow(std::uint32_t areaWidth, std::uint32_t topResolution, std::uint16_t resolution,
                           std::uint16_t zoomPercent, bool doubledResolution);

}  // namespace tarnwick
