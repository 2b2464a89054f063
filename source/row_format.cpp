#include "row_format.h"

#include <bit>
#include <utility>

namespace tarnwick::source {

RowConverter::RowConverter(PixelKind kind, const RowFormat& wanted) {
    const bool bigEndian = wanted.samples16 == SampleOrder::BigEndian ||
                           (wanted.samples16 == SampleOrder::Host && std::endian::native == std::endian::big);
    swap16_ = BitsPerSample(kind) == 16 && bigEndian;
    invert_ = kind == PixelKind::Bilevel && wanted.ones == BilevelOnes::Black;
}

void RowConverter::Convert(std::uint8_t* row, std::size_t bytes) const {
    if (invert_) {
        for (std::size_t i = 0; i < bytes; ++i) row[i] = static_cast<std::uint8_t>(~row[i]);
    } else if (swap16_) {
        for (std::size_t i = 0; i + 1 < bytes; i += 2) std::swap(row[i], row[i + 1]);
    }
}

}  // namespace tarnwick::source
