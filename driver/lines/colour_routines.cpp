// Colour lines: 24- and 48-bit copies with optional component swap and depth reduction,
// and the mapping of three 4-bit planes onto the colour cube.
#include <cstring>

#include "line_routines.h"
#include "line_span.h"
#include "line_tables.h"
#include "pixel_permute.h"

namespace tarnwick {

namespace {

// The 3-bit value of pixel i of a plane of 4-bit samples, even pixels in the high nibble.
std::uint32_t PlaneLevel(const std::uint8_t* plane, std::size_t i) {
    const std::uint32_t byte = plane[i / 2];
    const std::uint32_t sample = (i % 2 == 0) ? byte >> 4 : byte & 0x0F;
    return sample >> 1;
}

}  // namespace

void CopyLineRgb24(const RawLine& line, std::uint8_t* out, int swap, std::int16_t shift) {
    DeliverLine(PaddedSpan(line.count, shift), out, 3, [&](std::uint8_t* dst, std::size_t, std::size_t n) {
        if (swap != 0) {
            PermutePixels(PixelPermutation::SwapRgb24, dst, line.plane1, n);
        } else {
            std::memcpy(dst, line.plane1, 3 * n);
        }
    });
}

void CopyLineRgb48(const RawLine& line, std::uint8_t* out, int swap, std::int16_t shift, int reduce) {
    const LineSpan span = PaddedSpan(line.count, shift);
    if (reduce != 0) {
        DeliverLine(span, out, 3, [&](std::uint8_t* dst, std::size_t, std::size_t n) {
            if (swap != 0) {
                PermutePixels(PixelPermutation::ReduceSwapRgb48, dst, line.plane1, n);
            } else {
                PermutePixels(PixelPermutation::HighBytes16, dst, line.plane1, 3 * n);
            }
        });
        return;
    }
    DeliverLine(span, out, 6, [&](std::uint8_t* dst, std::size_t, std::size_t n) {
        if (swap != 0) {
            PermutePixels(PixelPermutation::SwapRgb48, dst, line.plane1, n);
        } else {
            CopyWords16(dst, line.plane1, static_cast<std::int32_t>(3 * n));
        }
    });
}

void MapLineColorCube(const RawLine& line, std::uint8_t* out, int planeOrder, std::int16_t shift) {
    // Plane order 0 takes the most significant value from plane 3, any other from plane 1.
    const std::uint8_t* high = planeOrder == 0 ? line.plane3 : line.plane1;
    const std::uint8_t* low = planeOrder == 0 ? line.plane1 : line.plane3;
    DeliverLine(PaddedSpan(line.count, shift), out, 1, [&](std::uint8_t* dst, std::size_t, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) {
            const std::uint32_t index = PlaneLevel(high, i) << 6 | PlaneLevel(line.plane2, i) << 3 | PlaneLevel(low, i);
            dst[i] = ColorCubeTable[index];
        }
    });
}

}  // namespace tarnwick
