// What the caller should receive for each pixel type, written out pixel by pixel from the
// chart's samples, independently of the driver's line routines.
#pragma once

#include <cstdint>
#include <vector>

#include "chart_samples.h"
#include "tarnwick/record.h"

namespace tarnwick::e2e {

// A delivered format: the record's pixel type and its 8-bit flag.
struct Format {
    std::uint32_t pixelType = TARNWICK_PIXEL_GRAY8;
    bool reduceDepth = false;
};

// Every format each engine delivers. Pixel types 1 and 3 deliver no image; the FS engine refuses
// them and type 4.
inline const std::vector<Format> kEscFormats = {
    {TARNWICK_PIXEL_BILEVEL, false}, {TARNWICK_PIXEL_GRAY8, false}, {TARNWICK_PIXEL_GRAY8, true},
    {TARNWICK_PIXEL_COLOUR_CUBE, false}, {TARNWICK_PIXEL_RGB24, false}, {TARNWICK_PIXEL_RGB12, false},
    {TARNWICK_PIXEL_RGB48, false}, {TARNWICK_PIXEL_RGB48, true}, {TARNWICK_PIXEL_GRAY16, false},
    {TARNWICK_PIXEL_GRAY16, true},
};
inline const std::vector<Format> kFsFormats = {
    {TARNWICK_PIXEL_BILEVEL, false}, {TARNWICK_PIXEL_GRAY8, false}, {TARNWICK_PIXEL_GRAY8, true},
    {TARNWICK_PIXEL_RGB24, false}, {TARNWICK_PIXEL_RGB12, false}, {TARNWICK_PIXEL_RGB48, false},
    {TARNWICK_PIXEL_RGB48, true}, {TARNWICK_PIXEL_GRAY16, false}, {TARNWICK_PIXEL_GRAY16, true},
};

// How the scanner has to render the chart for this format (colour code and depth): colour
// formats as R,G,B, grey as grey.
Rendering ScannerRendering(const Format& format);

// Bytes of a delivered line that carry pixels (the rest is rounding of the line length).
std::size_t PixelBytes(const Format& format, std::uint32_t width);

// The delivered bytes of line y for the first `width` pixels of `samples` (rendered with
// ScannerRendering(format)); `layout` is PMInitAcquire's code, `invert` the bi-level flag.
std::vector<std::uint8_t> ExpectedLine(const ChartSamples& samples, std::uint32_t y, const Format& format,
                                       std::uint32_t layout, std::uint32_t width, bool invert = false);

}  // namespace tarnwick::e2e
