/*
 * Reduces the wanted row format to three settings for the pixel kind, then applies them to each
 * row in place. Wishes that do not concern the kind have no effect.
 */
#include "row_format.h"

#include <algorithm>
#include <bit>
#include <utility>

namespace tarnwick::source {

RowConverter::RowConverter(PixelKind kind, const RowFormat& wanted) {
    const bool bigEndian = wanted.samples16 == SampleOrder::BigEndian ||
                           (wanted.samples16 == SampleOrder::Host && std::endian::native == std::endian::big);
    swap16_ = BitsPerSample(kind) == 16 && bigEndian;
    invert_ = kind == PixelKind::Bilevel && wanted.ones == BilevelOnes::Black;
    if (ChannelCount(kind) == 3 && wanted.colour == ColourOrder::Bgr) bgrSampleBytes_ = BitsPerSample(kind) / 8;
}

void RowConverter::Convert(std::uint8_t* row, std::size_t bytes) const {
    // Flips whole bytes, so the unused bits after the last pixel become 1.
    if (invert_) {
        for (std::size_t i = 0; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
    } else if (swap16_) {
        for (std::size_t i = 0; i + 1 < bytes; i += 2) std::swap(row[i], row[i + 1]);
    }
    if (bgrSampleBytes_ != 0) {
        const std::size_t pixelBytes = 3 * bgrSampleBytes_;
        const std::size_t blue = 2 * bgrSampleBytes_;
        // For 48-bit colour, bytes 0-1 change places with 4-5 and green stays. Bytes short of a
        // whole pixel are left alone.
        for (std::size_t i = 0; i + pixelBytes <= bytes; i += pixelBytes) {
            std::swap_ranges(row + i, row + i + bgrSampleBytes_, row + i + blue);
        }
    }
}

}  // namespace tarnwick::source
