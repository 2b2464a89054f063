// Pages as SANE hands them out: the parameters of a frame and the samples in SANE's order.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image_format.h"
#include "sane_api.h"

namespace tarnwick::sane {

// One frame: grey or RGB, the whole page, rows without the driver's padding.
SANE_Parameters ParametersFor(const source::ImageFormat& format);

// Turns `count` bytes of a row as the driver delivers it (bi-level 1 = white, 16-bit samples
// little-endian) into SANE's order (1 = black, 16-bit samples in the machine's byte order), in place.
void ToSaneSamples(source::PixelKind kind, std::uint8_t* bytes, std::size_t count);

}  // namespace tarnwick::sane
