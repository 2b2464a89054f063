// Rows as the driver delivers them (bi-level 1 = white, 16-bit samples little-endian) turned into
// the order and polarity a front end asks for.
#include <gtest/gtest.h>

#include <bit>
#include <vector>

#include "row_format.h"

namespace tarnwick::source {
namespace {

using Bytes = std::vector<std::uint8_t>;

constexpr bool kHostIsBigEndian = std::endian::native == std::endian::big;

struct RowCase {
    const char* name;
    PixelKind kind;
    RowFormat wanted;
    Bytes row;       // as delivered
    Bytes expected;  // as handed out
};

class RowConversion : public ::testing::TestWithParam<RowCase> {};

TEST_P(RowConversion, GivesTheRowInTheOrderAskedFor) {
    Bytes row = GetParam().row;
    RowConverter(GetParam().kind, GetParam().wanted).Convert(row.data(), row.size());
    EXPECT_EQ(row, GetParam().expected);
}

const Bytes kDeep{0x34, 0x12, 0xFF, 0x00, 0x01, 0x80};
const Bytes kDeepSwapped{0x12, 0x34, 0x00, 0xFF, 0x80, 0x01};
const Bytes kBits{0xA0, 0x0F};

INSTANTIATE_TEST_SUITE_P(
    Table, RowConversion,
    ::testing::Values(
        RowCase{"Gray16AsDelivered", PixelKind::Gray16, {}, kDeep, kDeep},
        RowCase{"Gray16BigEndian", PixelKind::Gray16, {SampleOrder::BigEndian, BilevelOnes::White}, kDeep, kDeepSwapped},
        RowCase{"Rgb48BigEndian", PixelKind::Rgb48, {SampleOrder::BigEndian, BilevelOnes::Black}, kDeep, kDeepSwapped},
        RowCase{"Rgb48Host", PixelKind::Rgb48, {SampleOrder::Host, BilevelOnes::Black}, kDeep,
                kHostIsBigEndian ? kDeepSwapped : kDeep},
        // Eight-bit samples have no byte order, and only bi-level pixels a polarity.
        RowCase{"Gray8Untouched", PixelKind::Gray8, {SampleOrder::BigEndian, BilevelOnes::Black}, kDeep, kDeep},
        RowCase{"Rgb24Untouched", PixelKind::Rgb24, {SampleOrder::BigEndian, BilevelOnes::Black}, kDeep, kDeep},
        RowCase{"BilevelOnesBlack", PixelKind::Bilevel, {SampleOrder::BigEndian, BilevelOnes::Black}, kBits,
                Bytes{0x5F, 0xF0}},
        RowCase{"BilevelOnesWhite", PixelKind::Bilevel, {SampleOrder::BigEndian, BilevelOnes::White}, kBits, kBits},
        // A Windows bitmap's order: every pixel's red and blue change places, the row's length kept.
        RowCase{"Rgb24Bgr", PixelKind::Rgb24, {SampleOrder::LittleEndian, BilevelOnes::White, ColourOrder::Bgr}, kDeep,
                Bytes{0xFF, 0x12, 0x34, 0x80, 0x01, 0x00}},
        RowCase{"Rgb48Bgr", PixelKind::Rgb48, {SampleOrder::LittleEndian, BilevelOnes::White, ColourOrder::Bgr}, kDeep,
                Bytes{0x01, 0x80, 0xFF, 0x00, 0x34, 0x12}},
        // Byte order first, then the samples' order: each 16-bit sample stays whole.
        RowCase{"Rgb48BigEndianBgr", PixelKind::Rgb48, {SampleOrder::BigEndian, BilevelOnes::White, ColourOrder::Bgr},
                kDeep, Bytes{0x80, 0x01, 0x00, 0xFF, 0x12, 0x34}},
        RowCase{"Gray8IgnoresBgr", PixelKind::Gray8, {SampleOrder::LittleEndian, BilevelOnes::White, ColourOrder::Bgr},
                kDeep, kDeep}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::source
