// A baseline TIFF of one uncompressed strip: what comes before the rows (header, directory,
// the values too long for it). Little-endian, so 16-bit samples go as the driver delivers them;
// bi-level and grey with 0 = black; colour R, G, B.
#pragma once

#include <cstdint>
#include <vector>

#include "image_format.h"

namespace tarnwick::twain {

std::vector<std::uint8_t> TiffHeader(const source::ImageFormat& format);

}  // namespace tarnwick::twain
