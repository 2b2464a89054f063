#include "image_format.h"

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

}  // namespace tarnwick::source
