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
    std::size_t bits = std::size_t{format.width} * ChannelCount(format.kind) * BitsPerSample(format.kind);
    return (bits + 7) / 8;
}

void CopyPixelsFrom(const std::uint8_t* row, std::size_t rowBytes, std::uint32_t first, const ImageFormat& format,
                    std::uint8_t* out) {
    const std::size_t outBytes = RowBytes(format);
    if (format.kind != PixelKind::Bilevel) {
        const std::size_t pixelBytes = ChannelCount(format.kind) * BitsPerSample(format.kind) / 8;
        std::memcpy(out, row + std::size_t{first} * pixelBytes, outBytes);
        return;
    }
    // Bi-level rows are packed most significant bit first.
    const unsigned shift = first % 8;
    for (std::size_t i = 0; i < outBytes; ++i) {
        const std::size_t source = first / 8 + i;
        const unsigned next = shift != 0 && source + 1 < rowBytes ? row[source + 1] >> (8 - shift) : 0;
        out[i] = static_cast<std::uint8_t>((row[source] << shift) | next);
    }
    if (const unsigned used = format.width % 8; used != 0) out[outBytes - 1] &= static_cast<std::uint8_t>(0xFF << (8 - used));
}

}  // namespace tarnwick::source
