#include "pixel_format.h"

#include <array>

namespace tarnwick {

namespace {

// Pixel types 0-6, then 7 and 8 each with reduceDepth set and clear.
constexpr std::array<PixelFormat, 11> kFormats{{
    {0x00, 1, 1, 8, 1, true},     // bi-level
    {0x00, 4, 1, 2, 0, false},    // 4-bit grey
    {0x00, 8, 1, 1, 8, true},     // 8-bit grey
    {0x02, 1, 1, 2, 0, false},    // 1-bit colour
    {0x02, 3, 1, 1, 0, false},   // colour cube (three 4-bit planes)
    {0x13, 8, 3, 1, 24, true},    // 24-bit colour
    {0x13, 4, 2, 1, 12, true},    // 12-bit colour in two bytes
    {0x13, 8, 3, 1, 48, true},    // 48-bit colour delivered at 24 bits
    {0x13, 16, 6, 1, 48, true},   // 48-bit colour
    {0x00, 8, 1, 1, 16, true},    // 16-bit grey delivered at 8 bits
    {0x00, 16, 2, 1, 16, true},   // 16-bit grey
}};

}  // namespace

const PixelFormat* PixelFormatFor(std::uint32_t pixelType, bool reduceDepth) {
    if (pixelType > TARNWICK_PIXEL_GRAY16) return nullptr;
    std::uint32_t row = pixelType;
    if (pixelType == TARNWICK_PIXEL_RGB48) row = reduceDepth ? 7 : 8;
    if (pixelType == TARNWICK_PIXEL_GRAY16) row = reduceDepth ? 9 : 10;
    return &kFormats[row];
}

}  // namespace tarnwick
