/*
 * Fills the frame parameters that Options::Parameters returns, taking channels, row bytes and
 * depth from the source helpers; any channel count other than three is reported as grey.
 */
#include "frame_format.h"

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

}  // namespace tarnwick::sane
