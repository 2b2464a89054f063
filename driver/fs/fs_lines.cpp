/*
 * Copies three-byte pixels, or cuts 16-bit grey samples to 8 bits, and fills the end of the line
 * with the last copied pixel when a positive shift shortens the copy.
 */
#include "fs_lines.h"

#include <cstring>

namespace tarnwick::fs {

namespace {

constexpr std::size_t kRgbBytes = 3;

// Pixels taken from the raw line; 0 when the shift leaves none (nothing is written then).
std::int32_t CopiedPixels(const RawLine& line, std::int16_t shift) {
    // With a count of 100 and a shift of 4, 96 pixels are copied and the callers repeat pixel 95
    // four times.
    const std::int32_t copied = line.count - (shift > 0 ? shift : 0);
    return copied > 0 ? copied : 0;
}

}  // namespace

void CopyLineRgbPad(const RawLine& line, std::uint8_t* out, std::int16_t shift) {
    const std::int32_t copied = CopiedPixels(line, shift);
    if (copied == 0) return;
    std::memcpy(out, line.plane1, static_cast<std::size_t>(copied) * kRgbBytes);
    const std::uint8_t* last = out + static_cast<std::size_t>(copied - 1) * kRgbBytes;
    for (std::uint8_t* p = out + static_cast<std::size_t>(copied) * kRgbBytes;
         p < out + static_cast<std::size_t>(line.count) * kRgbBytes; p += kRgbBytes) {
        std::memcpy(p, last, kRgbBytes);
    }
}

void ReduceLineGray16(const RawLine& line, std::uint8_t* out, std::int16_t shift) {
    const std::int32_t copied = CopiedPixels(line, shift);
    if (copied == 0) return;
    for (std::int32_t i = 0; i < copied; ++i) out[i] = line.plane1[2 * i + 1];
    // At least one pixel was copied here, so out[copied - 1] exists; without a positive shift the
    // length is 0.
    std::memset(out + copied, out[copied - 1], static_cast<std::size_t>(line.count - copied));
}

}  // namespace tarnwick::fs
