// The order and polarity a front end takes rows in. The driver delivers 16-bit samples
// little-endian, bi-level pixels with 1 = white and colour as R, G, B (see PixelKind); file
// formats and front-end standards want other orders (a Windows bitmap stores B, G, R), and the
// page reader hands rows out as its caller asks.
#pragma once

#include <cstddef>
#include <cstdint>

#include "image_format.h"

namespace tarnwick::source {

enum class SampleOrder { LittleEndian, BigEndian, Host };
enum class BilevelOnes { White, Black };
enum class ColourOrder { Rgb, Bgr };

struct RowFormat {
    SampleOrder samples16 = SampleOrder::LittleEndian;
    BilevelOnes ones = BilevelOnes::White;
    ColourOrder colour = ColourOrder::Rgb;
};

// Rewrites rows of one pixel kind from the driver's order into a RowFormat, in place.
class RowConverter {
public:
    RowConverter() = default;
    RowConverter(PixelKind kind, const RowFormat& wanted);

    // `bytes` bytes of a row as the driver delivers it.
    void Convert(std::uint8_t* row, std::size_t bytes) const;

private:
    bool swap16_ = false;
    bool invert_ = false;
    unsigned bgrSampleBytes_ = 0;  // bytes of one sample of a colour row turned to B, G, R; 0: none
};

}  // namespace tarnwick::source
