// Pixels taken from the middle of a delivered row, as a widened window needs them.
#include <gtest/gtest.h>

#include <vector>

#include "image_format.h"

namespace tarnwick::source {
namespace {

struct CopyCase {
    const char* name;
    PixelKind kind;
    std::vector<std::uint8_t> row;
    std::uint32_t first;
    std::uint32_t count;  // pixels copied; the rest of the width repeats the last of them
    std::uint32_t width;
    std::vector<std::uint8_t> expected;
};

class PixelsFrom : public ::testing::TestWithParam<CopyCase> {};

TEST_P(PixelsFrom, CopiesJustThePixelsAsked) {
    const CopyCase& c = GetParam();
    const ImageFormat format{c.width, 1, c.kind, 100};
    // One guard byte after the output: nothing may be written there.
    std::vector<std::uint8_t> out(RowBytes(format) + 1, 0xEE);
    CopyPixelsFrom(c.row.data(), c.row.size(), c.first, c.count, format, out.data());
    EXPECT_EQ(out.back(), 0xEE);
    out.pop_back();
    EXPECT_EQ(out, c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, PixelsFrom,
    ::testing::Values(
        CopyCase{"Gray8", PixelKind::Gray8, {1, 2, 3, 4, 5, 6, 7, 8}, 1, 7, 7, {2, 3, 4, 5, 6, 7, 8}},
        CopyCase{"Rgb24", PixelKind::Rgb24, {1, 2, 3, 4, 5, 6}, 1, 1, 1, {4, 5, 6}},
        CopyCase{"Gray16", PixelKind::Gray16, {1, 2, 3, 4, 5, 6}, 2, 1, 1, {5, 6}},
        // 1011 0110 from bit 1: 011 0110, the unused last bit 0.
        CopyCase{"BilevelWithinAByte", PixelKind::Bilevel, {0xB6, 0xFF, 0xFF, 0xFF}, 1, 7, 7, {0x6C}},
        // Across a byte boundary: bits 6..13 of 1111 0000 1010 1010.
        CopyCase{"BilevelAcrossBytes", PixelKind::Bilevel, {0xF0, 0xAA}, 6, 8, 8, {0x2A}},
        // The last byte of the row has no byte after it to read.
        CopyCase{"BilevelAtTheRowsEnd", PixelKind::Bilevel, {0x00, 0x0F}, 12, 4, 4, {0xF0}},
        // Pixels the scanner could not reach repeat the last one it sent, whatever follows in the row.
        CopyCase{"Gray8Repeated", PixelKind::Gray8, {1, 2, 3, 9, 9}, 0, 3, 5, {1, 2, 3, 3, 3}},
        CopyCase{"Rgb24Repeated", PixelKind::Rgb24, {1, 2, 3, 4, 5, 6, 9, 9, 9}, 1, 1, 3, {4, 5, 6, 4, 5, 6, 4, 5, 6}},
        CopyCase{"Gray16Repeated", PixelKind::Gray16, {1, 2, 3, 4, 9, 9}, 0, 2, 4, {1, 2, 3, 4, 3, 4, 3, 4}},
        // Pixel by pixel, not byte by byte: 1010 1011 then 13 copies of the last 1, the unused bits 0.
        CopyCase{"BilevelRepeatedAcrossBytes", PixelKind::Bilevel, {0xAB, 0x00, 0x00}, 0, 8, 21, {0xAB, 0xFF, 0xF8}},
        // A white last pixel after black ones, from bit 3: 0001 1110 0 -> 1111 0 then zeros.
        CopyCase{"BilevelRepeatedAfterAShift", PixelKind::Bilevel, {0x1E, 0x7F}, 3, 5, 12, {0xF0, 0x00}}),
    [](const ::testing::TestParamInfo<CopyCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::source
