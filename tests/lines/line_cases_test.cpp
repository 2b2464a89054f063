// Worked cases for every line routine: copy, reorder, padding, skip, inversion, and the
// degenerate shapes (count not above the shift, empty lines).
#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "lines/line_routines.h"

namespace tarnwick {
namespace {

using Bytes = std::vector<std::uint8_t>;
using Routine = std::function<void(const RawLine&, std::uint8_t*)>;

// Runs each line routine on hand-worked input and compares the output byte for byte. The small
// factories below bind a routine's flags into one common signature, so a single parameterised test
// can drive them all from tables of LineCase. That test places the planes in exact-size blocks,
// calls the routine and checks both the line and the guard bytes behind it. CopyWords16 takes no
// RawLine and therefore has its own case type and fixture.
struct LineCase {
    std::string name;
    Routine routine;
    // Goes into the RawLine unchanged. Zero and negative values are legal here and must produce no
    // output.
    std::int32_t count;
    Bytes plane1;
    // Its length also sizes the output buffer, so it must list the padding and zero fill too.
    Bytes expected;
    // Planes 2 and 3 come last with empty defaults because only the colour cube cases fill them.
    Bytes plane2 = {};
    Bytes plane3 = {};
};

// The flags are captured by value, so the returned routine stays valid after the factory's
// arguments are gone. The same holds for the factories that follow.
Routine Bilevel(std::int16_t shift, int invert) {
    return [=](const RawLine& line, std::uint8_t* out) { CopyLineBilevel(line, out, shift, invert); };
}
Routine Gray8(std::int16_t shift, int skip) {
    return [=](const RawLine& line, std::uint8_t* out) { CopyLineGray8(line, out, shift, skip); };
}
Routine Gray16(std::int16_t shift, int skip) {
    return [=](const RawLine& line, std::uint8_t* out) { CopyLineGray16(line, out, shift, skip); };
}
Routine Gray16To8(std::int16_t shift, int skip) {
    return [=](const RawLine& line, std::uint8_t* out) { CopyLineGray16To8(line, out, shift, skip); };
}
Routine MapGray(std::int16_t shift) {
    return [=](const RawLine& line, std::uint8_t* out) { MapLineGray8(line, out, shift); };
}
Routine Unpack12(std::int16_t shift) {
    return [=](const RawLine& line, std::uint8_t* out) { UnpackLine12(line, out, shift); };
}
Routine Rgb24(int swap, std::int16_t shift) {
    return [=](const RawLine& line, std::uint8_t* out) { CopyLineRgb24(line, out, swap, shift); };
}
Routine Rgb48(int swap, std::int16_t shift, int reduce) {
    return [=](const RawLine& line, std::uint8_t* out) { CopyLineRgb48(line, out, swap, shift, reduce); };
}
Routine Cube(int planeOrder, std::int16_t shift) {
    return [=](const RawLine& line, std::uint8_t* out) { MapLineColorCube(line, out, planeOrder, shift); };
}

// Values wrap after 0xFF, because the sum is cut to a byte.
Bytes Sequence(std::uint8_t first, std::size_t n) {
    Bytes bytes(n);
    for (std::size_t i = 0; i < n; ++i) {
        bytes[i] = static_cast<std::uint8_t>(first + i);
    }
    return bytes;
}

// A plane copied into a heap block of exactly its size, so that AddressSanitizer sees any
// read past the raw line.
std::unique_ptr<std::uint8_t[]> ExactCopy(const Bytes& bytes) {
    // An empty plane still yields a non-null pointer, but to a block of no bytes. Cases with an
    // empty plane thus also require that the routine reads nothing from it.
    auto block = std::make_unique<std::uint8_t[]>(bytes.size());
    std::copy(bytes.begin(), bytes.end(), block.get());
    return block;
}

constexpr std::uint8_t kUntouched = 0xCC;
constexpr std::size_t kGuardBytes = 16;

class LineCaseTest : public testing::TestWithParam<LineCase> {};

TEST_P(LineCaseTest, WritesExactlyTheExpectedLine) {
    const LineCase& c = GetParam();
    // The RawLine is built from plain pointers, so these owners must stay in scope until the
    // routine has returned.
    const auto plane1 = ExactCopy(c.plane1);
    const auto plane2 = ExactCopy(c.plane2);
    const auto plane3 = ExactCopy(c.plane3);
    const RawLine line{c.count, plane1.get(), plane2.get(), plane3.get()};
    // Guard bytes behind the line show a write past it even without a sanitizer.
    Bytes out(c.expected.size() + kGuardBytes, kUntouched);
    c.routine(line, out.data());
    EXPECT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(c.expected.size())), c.expected);
    EXPECT_EQ(Bytes(out.end() - kGuardBytes, out.end()), Bytes(kGuardBytes, kUntouched)) << "wrote past the line";
}

// GoogleTest builds the test name from this, so case names must be unique within a suite and use
// only letters, digits and underscores.
std::string CaseName(const testing::TestParamInfo<LineCase>& info) {
    return info.param.name;
}

const Bytes kBilevelRaw{0x81, 0x42, 0x0F};

// Here count is in bytes while the shift is in pixels, and the padding comes on top of count. The
// shift is rounded up to whole bytes: 1 and 8 append one byte, 9 appends two. The appended byte
// repeats the last output byte, so with inversion 0x0F is repeated as 0xF0.
INSTANTIATE_TEST_SUITE_P(CopyLineBilevel, LineCaseTest, testing::Values(
    LineCase{"Copy", Bilevel(0, 0), 3, kBilevelRaw, {0x81, 0x42, 0x0F}},
    LineCase{"PadsWholeBytesOfLastByte", Bilevel(9, 0), 3, kBilevelRaw, {0x81, 0x42, 0x0F, 0x0F, 0x0F}},
    LineCase{"InvertsAndPadsInvertedByte", Bilevel(9, 1), 3, kBilevelRaw, {0x7E, 0xBD, 0xF0, 0xF0, 0xF0}},
    LineCase{"AnyNonZeroInvertInverts", Bilevel(0, 0x80), 3, kBilevelRaw, {0x7E, 0xBD, 0xF0}},
    LineCase{"NegativeShiftAppendsNothing", Bilevel(-9, 0), 3, kBilevelRaw, {0x81, 0x42, 0x0F}},
    LineCase{"OnePixelShiftAppendsOneByte", Bilevel(1, 0), 3, kBilevelRaw, {0x81, 0x42, 0x0F, 0x0F}},
    LineCase{"EightPixelShiftAppendsOneByte", Bilevel(8, 1), 2, {0x00, 0x55}, {0xFF, 0xAA, 0xAA}},
    LineCase{"EmptyLineWritesNothing", Bilevel(9, 1), 0, {}, {}},
    LineCase{"NegativeCountWritesNothing", Bilevel(9, 0), -4, {}, {}}),
    CaseName);

// Padding is part of count: count 8 with shift 3 reads 5 pixels and repeats the last one three
// times. Only skip 1 with a positive shift drops leading pixels instead, and then count + shift =
// 11 raw pixels are needed. A negative shift pads by its magnitude, and -32768 matters because its
// negation does not fit into 16 bits.
INSTANTIATE_TEST_SUITE_P(CopyLineGray8, LineCaseTest, testing::Values(
    LineCase{"Copy", Gray8(0, 0), 4, Sequence(0x0A, 4), Sequence(0x0A, 4)},
    LineCase{"PadsLastPixel", Gray8(3, 0), 8, Sequence(0x0A, 5),
             {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0E, 0x0E, 0x0E}},
    LineCase{"SkipDropsLeadingPixels", Gray8(3, 1), 8, Sequence(0x0A, 11), Sequence(0x0D, 8)},
    LineCase{"NegativeShiftPadsEvenWithSkip", Gray8(-3, 1), 8, Sequence(0x0A, 5),
             {0x0A, 0x0B, 0x0C, 0x0D, 0x0E, 0x0E, 0x0E, 0x0E}},
    LineCase{"SkipFlagOtherThanOnePads", Gray8(3, 2), 4, Sequence(0x0A, 1), {0x0A, 0x0A, 0x0A, 0x0A}},
    LineCase{"SkipBeyondCountStillDeliversCount", Gray8(3, 1), 2, Sequence(0x0A, 5), {0x0D, 0x0E}},
    LineCase{"CountEqualToShiftGivesZeros", Gray8(3, 0), 3, {}, {0, 0, 0}},
    LineCase{"CountBelowNegativeShiftGivesZeros", Gray8(-5, 0), 2, {}, {0, 0}},
    LineCase{"MostNegativeShiftIsPaddingToo", Gray8(-32768, 0), 3, {}, {0, 0, 0}},
    LineCase{"EmptyLineWritesNothing", Gray8(3, 1), 0, {}, {}}),
    CaseName);

// The shift counts pixels, not bytes: skipping 2 starts at byte 4, and 5 pixels end at byte 13,
// hence the 14 raw bytes. Padding repeats a whole two-byte sample.
INSTANTIATE_TEST_SUITE_P(CopyLineGray16, LineCaseTest, testing::Values(
    LineCase{"CopyKeepsByteOrder", Gray16(0, 0), 2, {0x01, 0x02, 0x03, 0x04}, {0x01, 0x02, 0x03, 0x04}},
    LineCase{"SkipStartsAtRawPixelOfShift", Gray16(2, 1), 5, Sequence(0x00, 14), Sequence(0x04, 10)},
    LineCase{"PadsLastTwoBytes", Gray16(2, 0), 4, {0x01, 0x02, 0x03, 0x04},
             {0x01, 0x02, 0x03, 0x04, 0x03, 0x04, 0x03, 0x04}},
    LineCase{"NegativeShiftPads", Gray16(-1, 1), 2, {0xAB, 0xCD}, {0xAB, 0xCD, 0xAB, 0xCD}},
    LineCase{"CountNotAboveShiftGivesZeros", Gray16(2, 0), 2, {}, {0, 0, 0, 0}}),
    CaseName);

// Samples are little-endian: the high byte is the second of each pair.
const Bytes kGray16Raw{0x34, 0x12, 0x78, 0x56, 0xBC, 0x9A};

// Skipping 2 pixels starts at the high byte of raw pixel 2, which is byte 2 * 2 + 1 = 5.
INSTANTIATE_TEST_SUITE_P(CopyLineGray16To8, LineCaseTest, testing::Values(
    LineCase{"DeliversHighBytes", Gray16To8(0, 0), 3, kGray16Raw, {0x12, 0x56, 0x9A}},
    LineCase{"PadsLastHighByte", Gray16To8(2, 0), 5, kGray16Raw, {0x12, 0x56, 0x9A, 0x9A, 0x9A}},
    LineCase{"SkipStartsAtRawPixelOfShift", Gray16To8(2, 1), 3, Sequence(0x00, 10), {0x05, 0x07, 0x09}},
    LineCase{"SkipBeyondCountStillDeliversCount", Gray16To8(3, 1), 2, Sequence(0x00, 10), {0x07, 0x09}},
    LineCase{"NegativeShiftPadsEvenWithSkip", Gray16To8(-2, 1), 4, kGray16Raw, {0x12, 0x56, 0x56, 0x56}},
    LineCase{"SkipFlagOtherThanOnePads", Gray16To8(1, 2), 2, {0x34, 0x12}, {0x12, 0x12}},
    LineCase{"CountEqualToShiftGivesZeros", Gray16To8(3, 0), 3, {}, {0, 0, 0}},
    LineCase{"CountBelowNegativeShiftGivesZeros", Gray16To8(-5, 1), 2, {}, {0, 0}},
    LineCase{"MostNegativeShiftIsPaddingToo", Gray16To8(-32768, 0), 3, {}, {0, 0, 0}},
    LineCase{"EmptyLineWritesNothing", Gray16To8(2, 1), 0, {}, {}},
    LineCase{"NegativeCountWritesNothing", Gray16To8(0, 0), -4, {}, {}}),
    CaseName);

// Levels up to 252 become v - v / 11, for example 242 - 22 = 220. The top three do not follow that
// formula, so 253, 254 and 255 are listed as well.
INSTANTIATE_TEST_SUITE_P(MapLineGray8, LineCaseTest, testing::Values(
    LineCase{"FoldsLevels", MapGray(0), 10, {0, 10, 11, 21, 22, 242, 252, 253, 254, 255},
             {0, 10, 10, 20, 20, 220, 230, 231, 232, 234}},
    LineCase{"PadsLastMappedByte", MapGray(2), 4, {11, 255}, {10, 234, 234, 234}},
    LineCase{"NegativeShiftCountsAsZero", MapGray(-5), 2, {11, 22}, {10, 20}},
    LineCase{"CountNotAboveShiftGivesZeros", MapGray(4), 3, {}, {0, 0, 0}}),
    CaseName);

// Three raw bytes carry two samples, lowest nibble first: the high nibbles form the first sample,
// the low nibbles the second. 0x21 0x43 0x65 gives 0x642 and 0x531, each written high byte first.
// An odd count still needs the whole last triple, but uses only its high nibbles.
INSTANTIATE_TEST_SUITE_P(UnpackLine12, LineCaseTest, testing::Values(
    LineCase{"UnpacksAndPadsLastSample", Unpack12(1), 3, {0x21, 0x43, 0x65}, {0x06, 0x42, 0x05, 0x31, 0x05, 0x31}},
    LineCase{"OddCountUsesFirstSampleOfLastTriple", Unpack12(0), 3, {0x21, 0x43, 0x65, 0xBA, 0xDC, 0xFE},
             {0x06, 0x42, 0x05, 0x31, 0x0F, 0xDB}},
    LineCase{"OddCountPadsThatSample", Unpack12(1), 2, {0x21, 0x43, 0x65}, {0x06, 0x42, 0x06, 0x42}},
    LineCase{"NegativeShiftCountsAsZero", Unpack12(-1), 2, {0x21, 0x43, 0x65}, {0x06, 0x42, 0x05, 0x31}},
    LineCase{"CountNotAboveShiftGivesZeros", Unpack12(2), 1, {}, {0, 0}}),
    CaseName);

// Padding repeats the pixel as written, so after a swap the repeated pixel is swapped too.
INSTANTIATE_TEST_SUITE_P(CopyLineRgb24, LineCaseTest, testing::Values(
    LineCase{"CopyAndPad", Rgb24(0, 1), 3, Sequence(0x01, 6),
             {0x01, 0x02, 0x03, 0x04, 0x05, 0x06, 0x04, 0x05, 0x06}},
    LineCase{"SwapAndPadSwappedPixel", Rgb24(1, 1), 3, Sequence(0x01, 6),
             {0x03, 0x02, 0x01, 0x06, 0x05, 0x04, 0x06, 0x05, 0x04}},
    LineCase{"AnyNonZeroSwapSwaps", Rgb24(-1, 0), 1, {0x01, 0x02, 0x03}, {0x03, 0x02, 0x01}},
    LineCase{"NegativeShiftCountsAsZero", Rgb24(0, -2), 2, Sequence(0x01, 6), Sequence(0x01, 6)},
    LineCase{"CountNotAboveShiftGivesZeros", Rgb24(1, 5), 3, {}, Bytes(9, 0)}),
    CaseName);

// A swap exchanges the first and third 16-bit samples but leaves the two bytes inside each sample
// in order. Reduction keeps the second byte of each sample, so the zero-filled lines differ in
// length: 2 reduced pixels and 1 full pixel both take 6 bytes.
INSTANTIATE_TEST_SUITE_P(CopyLineRgb48, LineCaseTest, testing::Values(
    LineCase{"CopyAndPad", Rgb48(0, 1, 0), 2, Sequence(0x10, 6),
             {0x10, 0x11, 0x12, 0x13, 0x14, 0x15, 0x10, 0x11, 0x12, 0x13, 0x14, 0x15}},
    LineCase{"SwapKeepsSampleByteOrder", Rgb48(1, 1, 0), 2, Sequence(0x10, 6),
             {0x14, 0x15, 0x12, 0x13, 0x10, 0x11, 0x14, 0x15, 0x12, 0x13, 0x10, 0x11}},
    LineCase{"ReduceTakesHighBytes", Rgb48(0, 1, 1), 2, Sequence(0x10, 6), {0x11, 0x13, 0x15, 0x11, 0x13, 0x15}},
    LineCase{"ReduceAndSwap", Rgb48(1, 1, 1), 2, Sequence(0x10, 6), {0x15, 0x13, 0x11, 0x15, 0x13, 0x11}},
    LineCase{"AnyNonZeroReduceReduces", Rgb48(0, 0, 2), 2, Sequence(0x10, 12),
             {0x11, 0x13, 0x15, 0x17, 0x19, 0x1B}},
    LineCase{"NegativeShiftCountsAsZero", Rgb48(0, -1, 0), 1, Sequence(0x10, 6), Sequence(0x10, 6)},
    LineCase{"ReducedCountNotAboveShiftGivesZeros", Rgb48(0, 2, 1), 2, {}, Bytes(6, 0)},
    LineCase{"FullCountNotAboveShiftGivesZeros", Rgb48(1, 2, 0), 1, {}, Bytes(6, 0)}),
    CaseName);

// Each nibble loses its lowest bit and is mapped to a level from 0 to 5; the index is 36 * high +
// 6 * middle + low. A nibble of 15 in plane 1 gives level 5, thus 5 when plane 1 is low and 5 * 36
// = 180 when it is high. In the padding case, pixel 1 is 15 in all planes: 180 + 30 + 5 = 0xD7,
// which is then repeated.
INSTANTIATE_TEST_SUITE_P(MapLineColorCube, LineCaseTest, testing::Values(
    LineCase{"PlaneOrderZeroTakesHighFromPlane3", Cube(0, 0), 2, {0xF0}, {5, 0}, {0x00}, {0x00}},
    LineCase{"OtherPlaneOrderTakesHighFromPlane1", Cube(1, 0), 2, {0xF0}, {180, 0}, {0x00}, {0x00}},
    LineCase{"AnyNonZeroPlaneOrderCounts", Cube(7, 0), 2, {0xF0}, {180, 0}, {0x00}, {0x00}},
    LineCase{"OddPixelFromLowNibbleOfPlane2", Cube(0, 0), 2, {0x00}, {0, 30}, {0x0E}, {0x00}},
    LineCase{"SampleDropsItsLowestBit", Cube(0, 0), 4, {0x00, 0x00}, {0, 0, 36, 72}, {0x00, 0x00}, {0x01, 0x26}},
    LineCase{"PadsLastOutputByte", Cube(1, 2), 4, {0x4F}, {0x24, 0xD7, 0xD7, 0xD7}, {0x0F}, {0x0F}},
    LineCase{"NegativeShiftCountsAsZero", Cube(0, -3), 1, {0xE0}, {5}, {0x00}, {0x00}},
    LineCase{"CountNotAboveShiftGivesZeros", Cube(0, 2), 2, {}, {0, 0}}),
    CaseName);

// n counts 16-bit words, while expected lists all six destination bytes, including those that must
// stay untouched.
struct WordsCase {
    std::string name;
    std::int32_t n;
    Bytes expected;
};

class CopyWords16Test : public testing::TestWithParam<WordsCase> {};

TEST_P(CopyWords16Test, CopiesWholeWordsOnly) {
    const WordsCase& c = GetParam();
    // The source has values different from the fill byte, so a word copied too many shows up in
    // the destination.
    const Bytes source = Sequence(0x21, 6);
    Bytes destination(6, kUntouched);
    CopyWords16(destination.data(), source.data(), c.n);
    EXPECT_EQ(destination, c.expected);
}

INSTANTIATE_TEST_SUITE_P(CopyWords16, CopyWords16Test, testing::Values(
    WordsCase{"TwoWords", 2, {0x21, 0x22, 0x23, 0x24, kUntouched, kUntouched}},
    WordsCase{"Zero", 0, Bytes(6, kUntouched)},
    WordsCase{"Negative", -3, Bytes(6, kUntouched)}),
    [](const testing::TestParamInfo<WordsCase>& info) { return info.param.name; });

}  // namespace
}  // namespace tarnwick
