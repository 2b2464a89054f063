#include "frame_format.h"

#include <bit>
#include <utility>

namespace tarnwick::sane {

SANE_Parameters ParametersFor(const source::ImageFormat& format) {
    SANE_Parameters parameters{};
    parameters.format = source::ChannelCount(format.kind) == 3 ? SANE_FRAME_RGB : SANE_FRAME_GRAY;
    parameters.last_frame = SANE_TRUE;
    parameters.bytes_per_line = static_cast<SANE_Int>(source::RowBytes(format));
    parameters.pixels_per_line = static_cast<SANE_Int>(format.width);
    parameters.lines = static_cast<SANE_Int>(format.height);
    parameters.depth = static_cast<SANE_Int>(source::BitsPerSample(format.kind));
    return parameters;
}

void ToSaneSamples(source::PixelKind kind, std::uint8_t* bytes, std::size_t count) {
    if (kind == source::PixelKind::Bilevel) {
        for (std::size_t i = 0; i < count; ++i) bytes[i] = static_cast<std::uint8_t>(~bytes[i]);
    } else if (source::BitsPerSample(kind) == 16 && std::endian::native == std::endian::big) {
        for (std::size_t i = 0; i + 1 < count; i += 2) std::swap(bytes[i], bytes[i + 1]);
    }
}

}  // namespace tarnwick::sane
