// The shape of a delivered page, as the writers receive it.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick::source {

// How the driver delivers one pixel (layout 1): bi-level rows are packed most significant bit
// first with 1 = white; 16-bit samples are little-endian; colour is R, G, B.
enum class PixelKind { Bilevel, Gray8, Gray16, Rgb24, Rgb48 };

struct ImageFormat {
    std::uint32_t width = 0;   // pixels
    std::uint32_t height = 0;  // rows
    PixelKind kind = PixelKind::Gray8;
    std::uint32_t dpi = 0;
};

unsigned ChannelCount(PixelKind kind);
unsigned BitsPerSample(PixelKind kind);
// Bytes of one row's pixels (without the driver's padding to four bytes).
std::size_t RowBytes(const ImageFormat& format);

// Fills `out`, a row of `format` (format.width pixels, RowBytes(format) bytes): `count` pixels
// (1 to format.width) from pixel `first` of `row`, a row of `rowBytes` bytes, then copies of the
// last of them up to the width. Bits after the last bi-level pixel are 0.
void CopyPixelsFrom(const std::uint8_t* row, std::size_t rowBytes, std::uint32_t first, std::uint32_t count,
                    const ImageFormat& format, std::uint8_t* out);

}  // namespace tarnwick::source
