// The driver delivers 16-bit samples little-endian, as the scanner sends them; formats want
// them big-endian (PNM) or in the host's order (TIFF).
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

namespace tarnscan {

// Rewrites `count` little-endian 16-bit samples from `source` big-endian into `target`.
inline void LittleToBigEndian16(const std::uint8_t* source, std::uint8_t* target, std::size_t count) {
    for (std::size_t i = 0; i < count; ++i) {
        target[2 * i] = source[2 * i + 1];
        target[2 * i + 1] = source[2 * i];
    }
}

constexpr bool kHostIsLittleEndian = std::endian::native == std::endian::little;

}  // namespace tarnscan
