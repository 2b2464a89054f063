// The pixel formats of a page: per pixel type what the scanner is asked for, what a delivered
// line holds and which engine serves it; the delivered line length, and the AcquireInfo fields
// both engines fill alike.
#pragma once

#include <cstdint>

#include "tarnwick/record.h"

namespace tarnwick {

struct PixelFormat {
    std::uint8_t colourCode;       // ESC 'C' / parameter block colour
    std::uint8_t bitDepth;         // bits per delivered sample
    std::uint32_t bytesPerPixel;   // delivered bytes per pixel (per pixelsPerByte pixels)
    std::uint32_t pixelsPerByte;
    // What the FS engine's scanner sends per pixel: 12- and 16-bit samples arrive as two bytes
    // each, whatever the delivered depth (0 for the types only the ESC engine serves).
    std::uint32_t rawBitsPerPixel;
    bool onFs;  // the FS engine serves it (the ESC engine serves every type)
};

// The format of a pixel type (types 7 and 8 by reduceDepth); null past the highest type.
const PixelFormat* PixelFormatFor(std::uint32_t pixelType, bool reduceDepth);

// Pixel types 7 and 8 are scanned at this depth, whatever they deliver.
inline constexpr std::uint8_t kDeepSampleBits = 12;
inline bool IsDeepType(std::uint32_t pixelType) {
    return pixelType == TARNWICK_PIXEL_RGB48 || pixelType == TARNWICK_PIXEL_GRAY16;
}

// The bytes of a delivered line of width pixels in a format, before any rounding.
inline std::uint64_t PackedLineBytes(std::uint32_t width, std::uint32_t pixelsPerByte, std::uint32_t bytesPerPixel) {
    return (static_cast<std::uint64_t>(width) + pixelsPerByte - 1) / pixelsPerByte * bytesPerPixel;
}

// Delivered lines are rounded up to whole 32-bit words unless the engine's layout rule says otherwise.
inline std::uint64_t RoundedLineBytes(std::uint64_t bytes) { return (bytes + 3) & ~std::uint64_t{3}; }

// The fields of an accepted page: line size, width, height and status.
inline void FillAcquireInfo(AcquireInfo& info, std::uint32_t bytesPerLine, std::uint32_t width,
                            std::uint32_t height) {
    info.bytesPerLine = bytesPerLine;
    info.pixelsPerLine = width;
    info.imageLines = height;
    info.status = TARNWICK_ACQUIRE_OK;
}

}  // namespace tarnwick
