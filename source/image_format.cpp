/*
 * Works out the size of a row from its pixel kind and cuts a run of pixels out of a driver row,
 * widening it to the asked width by repeating the last pixel. Kinds with whole bytes per pixel are
 * copied as bytes; bi-level rows are shifted into place bit by bit.
 */
#include "image_format.h"

#include <cstring>

namespace tarnwick::source {

unsigned ChannelCount(PixelKind kind) { return kind == PixelKind::Rgb24 || kind == PixelKind::Rgb48 ? 3 : 1; }

unsigned BitsPerSample(PixelKind kind) {
    switch (kind) {
        case PixelKind::Bilevel: return 1;
        case PixelKind::Gray16:
        case PixelKind::Rgb48: return 16;
        case PixelKind::Gray8:
        case PixelKind::Rgb24: break;
    }
    return 8;
}

std::size_t RowBytes(const ImageFormat& format) {
    // Rounds up to whole bytes: 10 bi-level pixels take 2 bytes. Width is widened first so that
    // the product is formed in size_t.
    std::size_t bits = std::size_t{format.width} * ChannelCount(format.kind) * BitsPerSample(format.kind);
    return (bits + 7) / 8;
}

namespace {

unsigned BitAt(const std::uint8_t* row, std::uint32_t pixel) { return (row[pixel / 8] >> (7 - pixel % 8)) & 1u; }

void SetBit(std::uint8_t* row, std::uint32_t pixel, unsigned bit) {
    const auto mask = static_cast<std::uint8_t>(0x80u >> (pixel % 8));
    row[pixel / 8] = static_cast<std::uint8_t>(bit != 0 ? row[pixel / 8] | mask : row[pixel / 8] & ~mask);
}

}  // namespace

void CopyPixelsFrom(const std::uint8_t* row, std::size_t rowBytes, std::uint32_t first, std::uint32_t count,
                    const ImageFormat& format, std::uint8_t* out) {
    if (format.kind != PixelKind::Bilevel) {
        const std::size_t pixelBytes = ChannelCount(format.kind) * BitsPerSample(format.kind) / 8;
        std::memcpy(out, row + std::size_t{first} * pixelBytes, std::size_t{count} * pixelBytes);
        // Reads pixel `count - 1` of the output, which is why `count` must be at least 1.
        for (std::uint32_t x = count; x < format.width; ++x) {
            std::memcpy(out + x * pixelBytes, out + (count - 1) * pixelBytes, pixelBytes);
        }
        return;
    }
    // Bi-level rows are packed most significant bit first.
    const std::size_t copiedBytes = (std::size_t{count} + 7) / 8;
    const unsigned shift = first % 8;
    for (std::size_t i = 0; i < copiedBytes; ++i) {
        const std::size_t source = first / 8 + i;
        // With `first` 3, each output byte takes the low 5 bits of one source byte and the top 3
        // of the next. At the end of the row zeros stand in for the next byte, so nothing beyond
        // `rowBytes` is read.
        const unsigned next = shift != 0 && source + 1 < rowBytes ? row[source + 1] >> (8 - shift) : 0;
        out[i] = static_cast<std::uint8_t>((row[source] << shift) | next);
    }
    // Whole bytes were copied, so bits after `count` may hold source pixels; the loop overwrites
    // them up to the width.
    const unsigned last = BitAt(out, count - 1);
    for (std::uint32_t x = count; x < format.width; ++x) SetBit(out, x, last);
    const std::size_t outBytes = RowBytes(format);
    // For a width of 10 the mask is 0xC0, which keeps 2 bits of the last byte.
    if (const unsigned used = format.width % 8; used != 0) out[outBytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - used));
}

}  // namespace tarnwick::source
