// Pages: line sizes, block mode, layouts, colour order, progress, pixel formats.
#include <array>
#include <string>

#include "page.h"

namespace tarnwick::test {
namespace {

// ---- InitAcquire -------------------------------------------------------------------------

struct InitCase {
    // Becomes the suffix of the generated test's name, so it must be unique within the list and
    // hold only letters, digits and underscores.
    std::string name;
    std::uint32_t pixelType;
    // With 1, a 16-bit type is sized as 8-bit output: RGB48 at 100 pixels gives 300 bytes a line
    // instead of 600.
    std::uint32_t reduceDepth;
    std::uint32_t width;
    std::uint32_t layout;
    // The return value of InitAcquire: how many lines fit the engine's line budget, except for
    // RGB12, where both cases expect 60.
    int result;
    std::uint32_t status;  // 0: not written
    // For a refused line this is still the computed size, not 0.
    std::uint32_t bytesPerLine;
    int error;
};

class InitAcquireTest : public EscEngineTest, public ::testing::WithParamInterface<InitCase> {};

// InitAcquire works from the page settings alone: it turns pixel type, width and layout into a
// line size, then divides a fixed budget by that size. The cases pin the rounding, the two slack
// values and the limits at which a line is refused.
TEST_P(InitAcquireTest, SizesTheLineAndSuggestsALineCount) {
    const InitCase& c = GetParam();
    OpenScanner();
    SetPage(c.pixelType, c.width, 3300);
    record_.reduceDepth = c.reduceDepth;
    AcquireInfo info{};
    EXPECT_EQ(engine_->InitAcquire(c.layout, nullptr, &info), c.result);
    EXPECT_EQ(Value(info.status), c.status);
    EXPECT_EQ(Error(), c.error);
    // Status 0 means the engine left info alone, so the zeros from its initialiser must still be
    // there. A refusal with TARNWICK_ACQUIRE_FAILED takes the first branch, because the sizes are
    // filled in even then.
    if (c.status != 0) {
        EXPECT_EQ(Value(info.bytesPerLine), c.bytesPerLine);
        EXPECT_EQ(Value(info.pixelsPerLine), c.width);
        EXPECT_EQ(Value(info.imageLines), 3300u);
    } else {
        EXPECT_EQ(Value(info.bytesPerLine), 0u);
    }
    // Sizing a line must not talk to the scanner; commands go out when AcquireImage starts the
    // page.
    EXPECT_TRUE(Written().empty());
}

// The result is 64270 / (bytes per line + slack), rounded down, with a slack of 30 for bilevel and
// grey and 60 for colour. Grey at 2550 pixels is rounded up to a multiple of four, 2552, and 64270
// / 2582 = 24. GRAY4 in layout one skips the rounding, so 101 pixels stay at 51 bytes. RGB12 gives
// 60 itself and is refused above 32768 bytes: 16385 * 2 = 32770, rounded to 32772. RGB48 at 10702
// pixels just misses: 64212 + 60 = 64272 exceeds the budget, so the quotient is 0.
INSTANTIATE_TEST_SUITE_P(
    Formats, InitAcquireTest,
    ::testing::Values(InitCase{.name = "GreyBottomUp", .pixelType = TARNWICK_PIXEL_GRAY8, .reduceDepth = 0,
                               .width = 2550, .layout = TARNWICK_LAYOUT_BOTTOM_UP, .result = 24,
                               .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 2552, .error = TARNWICK_ERROR_NONE},
                      InitCase{.name = "PackedGreyLayoutOneUnrounded", .pixelType = TARNWICK_PIXEL_GRAY4,
                               .reduceDepth = 0, .width = 101, .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB,
                               .result = 64270 / (51 + 30), .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 51,
                               .error = TARNWICK_ERROR_NONE},
                      InitCase{.name = "PackedGreyOtherLayoutsRounded", .pixelType = TARNWICK_PIXEL_GRAY4,
                               .reduceDepth = 0, .width = 101, .layout = TARNWICK_LAYOUT_BOTTOM_UP,
                               .result = 64270 / (52 + 30), .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 52,
                               .error = TARNWICK_ERROR_NONE},
                      InitCase{.name = "BilevelLayoutOneStillRounded", .pixelType = TARNWICK_PIXEL_BILEVEL,
                               .reduceDepth = 0, .width = 2550, .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB,
                               .result = 64270 / (320 + 30), .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 320,
                               .error = TARNWICK_ERROR_NONE},
                      InitCase{.name = "Colour", .pixelType = TARNWICK_PIXEL_RGB24, .reduceDepth = 0, .width = 2550,
                               .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .result = 64270 / (7652 + 60),
                               .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 7652, .error = TARNWICK_ERROR_NONE},
                      InitCase{.name = "LineSequenceColourSlackIsSixty", .pixelType = TARNWICK_PIXEL_COLOUR_CUBE,
                               .reduceDepth = 0, .width = 100, .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB,
                               .result = 64270 / (100 + 60), .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 100,
                               .error = TARNWICK_ERROR_NONE},
                      InitCase{.name = "DeepColourReduced", .pixelType = TARNWICK_PIXEL_RGB48, .reduceDepth = 1,
                               .width = 100, .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .result = 64270 / (300 + 60),
                               .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 300, .error = TARNWICK_ERROR_NONE},
                      InitCase{.name = "DeepGreyReducedIsEightBit", .pixelType = TARNWICK_PIXEL_GRAY16,
                               .reduceDepth = 1, .width = 101, .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB,
                               .result = 64270 / (104 + 30), .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 104,
                               .error = TARNWICK_ERROR_NONE},
                      InitCase{.name = "DeepGrey", .pixelType = TARNWICK_PIXEL_GRAY16, .reduceDepth = 0, .width = 101,
                               .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .result = 64270 / (204 + 30),
                               .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 204, .error = TARNWICK_ERROR_NONE},
                      InitCase{.name = "PackedColourGetsTheSlack", .pixelType = TARNWICK_PIXEL_RGB12, .reduceDepth = 0,
                               .width = 1000, .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .result = 60,
                               .status = TARNWICK_ACQUIRE_OK, .bytesPerLine = 2000, .error = TARNWICK_ERROR_NONE},
                      InitCase{.name = "PackedColourAbove32768Refused", .pixelType = TARNWICK_PIXEL_RGB12,
                               .reduceDepth = 0, .width = 16385, .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .result = 60,
                               .status = TARNWICK_ACQUIRE_FAILED, .bytesPerLine = 32772,
                               .error = TARNWICK_ERROR_WINDOW_CUT},
                      InitCase{.name = "LineLargerThanTheBufferRefused", .pixelType = TARNWICK_PIXEL_RGB48,
                               .reduceDepth = 0, .width = 10702, .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .result = 0,
                               .status = TARNWICK_ACQUIRE_FAILED, .bytesPerLine = 64212,
                               .error = TARNWICK_ERROR_WINDOW_CUT},
                      InitCase{.name = "EmptyLine", .pixelType = TARNWICK_PIXEL_GRAY8, .reduceDepth = 0, .width = 0,
                               .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .result = 0, .status = 0, .bytesPerLine = 0,
                               .error = TARNWICK_ERROR_EMPTY_LINE}),
    [](const auto& info) { return info.param.name; });

// Type 9 is not accepted, and a fresh engine has no earlier format to fall back on. The line
// therefore counts as empty although the width is 100, and info is not written.
TEST_F(EscEngineTest, InitAcquireBeforeAnyPixelTypeWasAcceptedIsAnEmptyLine) {
    OpenScanner();
    SetPage(9, 100, 10);
    AcquireInfo info{};
    EXPECT_EQ(engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info), 0);
    EXPECT_EQ(Error(), TARNWICK_ERROR_EMPTY_LINE);
    EXPECT_EQ(Value(info.status), 0u);
}

// The counterpart of the case above: once RGB24 has been accepted, a later type 9 is ignored and
// the line is still sized at 3 bytes a pixel, 100 * 3 = 300.
TEST_F(EscEngineTest, PixelTypeAboveEightKeepsThePreviousFormat) {
    OpenScanner();
    SetPage(TARNWICK_PIXEL_RGB24, 100, 10);
    AcquireInfo info{};
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info);
    record_.pixelType = 9;
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info);
    EXPECT_EQ(Value(info.bytesPerLine), 300u);
}

// 0x40000000 pixels at 6 bytes each make 0x180000000 bytes. Cut to 32 bits that would read as
// 0x80000000, so the size has to be checked before it is narrowed.
TEST_F(EscEngineTest, LineSizeBeyond32BitsIsRefused) {
    OpenScanner();
    SetPage(TARNWICK_PIXEL_RGB48, 0x40000000u, 10);
    AcquireInfo info{};
    EXPECT_EQ(engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info), 0);
    EXPECT_EQ(Value(info.status), TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(Error(), TARNWICK_ERROR_WINDOW_CUT);
    // Such a page is never started.
    Bytes buffer(64);
    // The refusal outlives InitAcquire: a caller that ignores it and goes on to AcquireImage gets
    // 0, and no command reaches the scanner.
    EXPECT_EQ(engine_->AcquireImage(buffer.data(), 64, &info), 0);
    EXPECT_TRUE(Written().empty());
}

// ---- whole pages ---------------------------------------------------------------------------

class PageFlowTest : public PageTest {};

// Without block mode each block carries one line under a shorter header, and no ESC 'd' is sent.
// The eight bytes after ESC 'A' are four little-endian 16-bit values: offset 0, 0 and size 16 by
// 3. An ACK asks for the next block, so three blocks take two ACKs and the one marked kFinal gets
// none.
TEST_F(PageFlowTest, LevelB3SendsOneLinePerBlockAndAcksAllButTheFinal) {
    AcquireInfo info = Begin(LevelB3(), 2, 16, 3, 1, kLevel1Settings);
    const Bytes lines = Pattern(3, 16);
    Queue(Concat({Block(0, 16, Slice(lines, 0, 16)), Block(0, 16, Slice(lines, 16, 16)),
                  Block(kFinal, 16, Slice(lines, 32, 16))}));
    Bytes buffer;
    EXPECT_EQ(Acquire(info, buffer, 3), 1);
    EXPECT_EQ(buffer, lines);
    EXPECT_EQ(After(Written(), Esc('A')), Concat({Bytes{0, 0, 0, 0, 16, 0, 3, 0}, Esc('G'), Acks(2)}));
    EXPECT_EQ(Value(info.status), TARNWICK_ACQUIRE_OK);
    EXPECT_EQ(Value(info.pageComplete), 1u);
    EXPECT_EQ(Value(info.linesDelivered), 3u);
    EXPECT_EQ(Value(info.bytesDelivered), 48u);
    // Every queued reply was consumed, so the engine read exactly three blocks.
    EXPECT_EQ(ScriptPendingReply(), 0u);
}

TEST_F(PageFlowTest, LevelB8AsksForEightLinesPerBlockOfTheStandardBuffer) {
    // 2550 pixels of colour in a 65280-byte buffer: 65270 / (319 * 3 * 8) = 8 lines per block.
    AcquireInfo info = Begin(ScannerSetup{}, 5, 2550, 10);
    // 2550 pixels are not a multiple of eight, 2544 = 318 * 8 is. The scanner sends 7632 bytes a
    // line while the caller's row stays sized for 2550 pixels.
    const std::size_t raw = 2544 * 3;  // the window was cut to 2544 pixels at the area's edge
    const Bytes lines = Pattern(10, raw);
    Queue(Concat({LineBlock(0, raw, 8, Slice(lines, 0, 8 * raw)),
                  LineBlock(kFinal, raw, 2, Slice(lines, 8 * raw, 2 * raw))}));
    Bytes buffer;
    EXPECT_EQ(Acquire(info, buffer, 10), 1);
    EXPECT_EQ(EscEngineInspector::TransferBufferSize(*engine_), 65280u);
    const Bytes written = Written();
    // The byte after ESC 'd' is the line count per block. Ten lines then come as a block of eight
    // and a final one of two, with a single ACK between them.
    EXPECT_EQ(After(written, Esc('d')), Concat({Bytes{8}, Esc('G'), Acks(1)}));
    for (std::size_t i = 0; i < 10; ++i) {
        SCOPED_TRACE(i);
        // Rows are lineBytes_ apart, which includes the rounding to four: 7650 bytes of pixels in
        // a 7652-byte row. The source lines are 7632 bytes apart, so the two offsets must not be
        // mixed.
        const Bytes out = Slice(buffer, i * lineBytes_, lineBytes_);
        EXPECT_EQ(Slice(out, 0, raw), Slice(lines, i * raw, raw));
        // The six pixels past the window repeat the last one.
        for (std::size_t p = 2544; p < 2550; ++p) EXPECT_EQ(Slice(out, 3 * p, 3), Slice(lines, i * raw + raw - 3, 3));
    }
    // The count covers the requested 2550 pixels of each line, with the six repeated ones but
    // without the two rounding bytes of a row: 76500, not 76520.
    EXPECT_EQ(Value(info.bytesDelivered), 3u * 10 * 2550);
}

// Calls and blocks do not have to line up. The first call takes three of the four lines in block
// one; the second takes the one left over, then acknowledges that block and reads the final one
// for the last two.
TEST_F(PageFlowTest, LinesAreDeliveredAcrossBlocksAndCalls) {
    AcquireInfo info = Begin(ScannerSetup{}, 2, 16, 6, 1);
    const Bytes lines = Pattern(6, 16);
    Queue(Concat({LineBlock(0, 16, 4, Slice(lines, 0, 64)), LineBlock(kFinal, 16, 2, Slice(lines, 64, 32))}));
    Bytes buffer;
    EXPECT_EQ(Acquire(info, buffer, 3), 0);
    EXPECT_EQ(buffer, Slice(lines, 0, 48));
    EXPECT_EQ(Value(info.pageComplete), 0u);
    EXPECT_EQ(Value(info.linesDelivered), 3u);
    EXPECT_EQ(Acquire(info, buffer, 5), 1);  // only three remain
    EXPECT_EQ(Slice(buffer, 0, 48), Slice(lines, 48, 48));
    // Rows past the end of the page are left as they were: 0xEE is the fill the buffer held before
    // the call.
    EXPECT_EQ(Slice(buffer, 48, 32), Bytes(32, 0xEE));
    // linesDelivered counts the lines of this call, not of the page, which has six by now.
    EXPECT_EQ(Value(info.linesDelivered), 3u);
    EXPECT_EQ(Value(info.pageComplete), 1u);
    EXPECT_EQ(AfterStart(), Acks(1));
}

struct RowOrderCase {
    std::uint32_t layout;
    // True if the first scanned line lands at the start of the buffer.
    bool topDown;
};

class RowOrderTest : public PageTest, public ::testing::WithParamInterface<RowOrderCase> {};

// A page of three distinct lines is fetched in one call, then each line is looked up in the row
// where the layout should have put it. At 16 grey pixels a row is 16 bytes with or without
// rounding, so one stride serves the unrounded layout too.
TEST_P(RowOrderTest, LayoutChoosesTheRowOrder) {
    const RowOrderCase& c = GetParam();
    AcquireInfo info = Begin(ScannerSetup{}, TARNWICK_PIXEL_GRAY8, 16, 3, c.layout);
    const Bytes lines = Pattern(3, 16);
    Queue(LineBlock(kFinal, 16, 3, lines));
    Bytes buffer;
    ASSERT_EQ(Acquire(info, buffer, 3), 1);
    for (std::size_t i = 0; i < 3; ++i) {
        const std::size_t row = c.topDown ? i : 2 - i;
        EXPECT_EQ(Slice(buffer, row * 16, 16), Slice(lines, i * 16, 16)) << "line " << i;
    }
}

// The layout number is the test suffix here, so a layout may appear only once in the list.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RowOrderTest,
    ::testing::Values(RowOrderCase{.layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .topDown = true},
                      RowOrderCase{.layout = TARNWICK_LAYOUT_TOP_DOWN, .topDown = true},
                      RowOrderCase{.layout = 0, .topDown = false},
                      RowOrderCase{.layout = TARNWICK_LAYOUT_BOTTOM_UP, .topDown = false},
                      RowOrderCase{.layout = TARNWICK_LAYOUT_BOTTOM_UP_UNROUNDED, .topDown = false}),
    [](const auto& info) { return "Layout" + std::to_string(info.param.layout); });

struct ColourOrderCase {
    std::uint32_t layout;
    bool swapped;  // B,G,R instead of the scanner's R,G,B
};

class ColourOrderTest : public PageTest, public ::testing::WithParamInterface<ColourOrderCase> {};

// Eight colour pixels are 24 bytes, already a multiple of four. The first pixel is enough to tell
// the orders apart: it comes out either as received or with its first and third bytes exchanged.
TEST_P(ColourOrderTest, LayoutOneKeepsTheScannersColourOrder) {
    const ColourOrderCase& c = GetParam();
    AcquireInfo info = Begin(ScannerSetup{}, TARNWICK_PIXEL_RGB24, 8, 1, c.layout);
    const Bytes line = Pattern(1, 24);
    Queue(LineBlock(kFinal, 24, 1, line));
    Bytes buffer;
    ASSERT_EQ(Acquire(info, buffer, 1), 1);
    const Bytes first = c.swapped ? Bytes{line[2], line[1], line[0]} : Slice(line, 0, 3);
    EXPECT_EQ(Slice(buffer, 0, 3), first);
}

// TARNWICK_LAYOUT_TOP_DOWN shows that colour order does not follow row order: it is top-down like
// layout one, yet swaps to B,G,R like the bottom-up layout.
INSTANTIATE_TEST_SUITE_P(
    Layouts, ColourOrderTest,
    ::testing::Values(ColourOrderCase{.layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .swapped = false},
                      ColourOrderCase{.layout = TARNWICK_LAYOUT_TOP_DOWN, .swapped = true},
                      ColourOrderCase{.layout = TARNWICK_LAYOUT_BOTTOM_UP, .swapped = true}),
    [](const auto& info) { return "Layout" + std::to_string(info.param.layout); });

// ---- progress ------------------------------------------------------------------------------

std::vector<std::uint32_t> g_progress;

// A plain function pointer carries no state, so the percentages go to a global that a test must
// clear first. The answer 7 differs from the engine's own 0 and 1, which makes it recognisable as
// AcquireImage's result.
std::int32_t TARNWICK_CALL RecordProgress(std::uint32_t percent) {
    g_progress.push_back(percent);
    return 7;
}

TEST_F(PageFlowTest, ReportsProgressEveryTenLinesAndReturnsTheFinalAnswer) {
    g_progress.clear();
    callback_ = RecordProgress;
    AcquireInfo info = Begin(ScannerSetup{}, 2, 16, 25);
    const Bytes lines = Pattern(25, 16);
    Queue(Concat({LineBlock(0, 16, 10, Slice(lines, 0, 160)), LineBlock(0, 16, 10, Slice(lines, 160, 160)),
                  LineBlock(kFinal, 16, 5, Slice(lines, 320, 80))}));
    Bytes buffer;
    // The callback already returned 7 twice here, yet the result is 0: its answer replaces the
    // result only once the page is complete.
    EXPECT_EQ(Acquire(info, buffer, 12), 0);
    EXPECT_EQ(g_progress, (std::vector<std::uint32_t>{0, 40}));
    EXPECT_EQ(Acquire(info, buffer, 13), 7);
    // The list was not cleared between the calls, so the first two entries belong to the earlier
    // one.
    EXPECT_EQ(g_progress, (std::vector<std::uint32_t>{0, 40, 48, 88, 100}));
    EXPECT_EQ(Value(info.pageComplete), 1u);
    EXPECT_EQ(Value(info.status), TARNWICK_ACQUIRE_OK);
}

// ---- pixel formats ---------------------------------------------------------------------------

// The colour cube index of three 3-bit levels (the line routines' table).
std::uint8_t Cube(int a, int b, int c) {
    // Eight levels are folded onto the six steps of a 6 * 6 * 6 cube, so indices run from 0 to
    // 215. Cube(7, 7, 7) = 36 * 5 + 6 * 5 + 5 = 215.
    static constexpr int kLevel[8] = {0, 1, 1, 2, 3, 4, 4, 5};
    return static_cast<std::uint8_t>(36 * kLevel[a] + 6 * kLevel[b] + kLevel[c]);
}

struct PlaneCase {
    std::string name;
    ScannerSetup scanner;
    // How many setting commands Begin has to provide answers for; it depends on the scanner's
    // level.
    std::size_t settings;
    std::uint32_t layout;
    std::uint16_t linesPerBlock;  // 0: no block mode
};

class LineSequenceTest : public PageTest, public ::testing::WithParamInterface<PlaneCase> {};

// Each image line is built from three scanner lines, one per colour, and becomes one cube index
// per pixel. The expected bytes are worked out here from the raw samples, independently of how the
// lines were split into blocks.
TEST_P(LineSequenceTest, GathersRedGreenBlueFromThreeScannerLines) {
    const PlaneCase& c = GetParam();
    AcquireInfo info = Begin(c.scanner, 4, 4, 2, c.layout, c.settings);
    // Six scanner lines (R, G, B of image line 0, then of line 1), two bytes each: four
    // 4-bit samples, even pixels in the high nibble.
    const Bytes raw{0x02, 0x46, 0x8A, 0xCE, 0xE0, 0x24, 0x68, 0xAC, 0x0E, 0x86, 0x42, 0x00};
    const std::uint16_t perBlock = c.linesPerBlock == 0 ? 1 : c.linesPerBlock;
    // With two lines per block the groups are R G, B R and G B, so the planes of one image line
    // straddle two blocks and must be kept between fetches. With three, a block holds exactly one
    // image line.
    for (std::size_t line = 0; line < 6; line += perBlock) {
        const std::uint8_t status = line + perBlock >= 6 ? kFinal : 0;
        const Bytes data = Slice(raw, line * 2, perBlock * 2);
        Queue(c.linesPerBlock == 0 ? Block(status, 2, data) : LineBlock(status, 2, perBlock, data));
    }
    Bytes buffer;
    ASSERT_EQ(Acquire(info, buffer, 2), 1);
    const bool redHigh = c.layout != 1;  // plane order: layout 1 puts blue in the high digits
    Bytes expected;
    for (int line = 0; line < 2; ++line) {
        for (int pixel = 0; pixel < 4; ++pixel) {
            int level[3];
            for (int plane = 0; plane < 3; ++plane) {
                const std::uint8_t byte = raw[(line * 3 + plane) * 2 + pixel / 2];
                // Dropping the lowest bit of the 4-bit sample leaves the 3-bit level that Cube
                // takes: 0xE becomes 7.
                level[plane] = ((pixel % 2 == 0) ? byte >> 4 : byte & 0x0F) >> 1;
            }
            // The first pixel has samples 0, 8 and 0xE, so levels 0, 4 and 7. With red high that
            // is 0 + 18 + 5 = 23; with blue high 180 + 18 + 0 = 198.
            expected.push_back(redHigh ? Cube(level[0], level[1], level[2]) : Cube(level[2], level[1], level[0]));
        }
    }
    EXPECT_EQ(buffer, expected);
    EXPECT_EQ(ScriptPendingReply(), 0u);
    EXPECT_EQ(Value(info.bytesDelivered), 2u * 4);
}

INSTANTIATE_TEST_SUITE_P(Planes, LineSequenceTest,
                         ::testing::Values(PlaneCase{"BlueHighWithLayoutOne", ScannerSetup{}, kLevel8Settings, 1, 2},
                                           PlaneCase{"RedHighWithLayoutThree", ScannerSetup{}, kLevel8Settings, 3, 2},
                                           PlaneCase{"PlanesOfALineInOneBlock", ScannerSetup{}, kLevel8Settings, 3, 3},
                                           PlaneCase{"OneLinePerBlockAtLevelB3", LevelB3(), kLevel1Settings, 3, 0}),
                         [](const auto& info) { return info.param.name; });

// Samples arrive low byte first, so the second byte of each pair is the one kept.
TEST_F(PageFlowTest, DeepGreyReducedDeliversTheHighBytes) {
    // Must be set before Begin, since the line size depends on it: 4 bytes instead of 8 for these
    // four pixels.
    record_.reduceDepth = 1;
    AcquireInfo info = Begin(ScannerSetup{}, 8, 4, 1);
    ASSERT_EQ(Value(info.bytesPerLine), 4u);
    Queue(LineBlock(kFinal, 8, 1, Bytes{0x01, 0xA1, 0x02, 0xB2, 0x03, 0xC3, 0x04, 0xD4}));
    Bytes buffer(8, 0xEE);
    // The length passed is 4 although the buffer holds 8, so the trailing 0xEE bytes reveal a
    // write past the reduced line.
    ASSERT_EQ(engine_->AcquireImage(buffer.data(), 4, &info), 1);
    EXPECT_EQ(buffer, (Bytes{0xA1, 0xB2, 0xC3, 0xD4, 0xEE, 0xEE, 0xEE, 0xEE}));
}

TEST_F(PageFlowTest, DeepGreyKeepsSixteenBits) {
    AcquireInfo info = Begin(ScannerSetup{}, 8, 4, 1);
    const Bytes raw{0x01, 0xA1, 0x02, 0xB2, 0x03, 0xC3, 0x04, 0xD4};
    Queue(LineBlock(kFinal, 8, 1, raw));
    Bytes buffer;
    ASSERT_EQ(Acquire(info, buffer, 1), 1);
    EXPECT_EQ(buffer, raw);
}

// The block size follows what the scanner sends, 6 bytes a pixel, and not the 3 bytes delivered.
// Sizing by the output would ask for eight lines, twice what the transfer buffer can take.
TEST_F(PageFlowTest, DeepColourReducedSizesBlocksBySixteenBitSamples) {
    record_.reduceDepth = 1;
    AcquireInfo info = Begin(ScannerSetup{}, 7, 2550, 4);
    // The scanner sends 6 bytes a pixel: 65270 / (319 * 8 * 6) = 4 lines per block.
    const std::size_t raw = 2544 * 6;
    const Bytes lines = Pattern(4, raw);
    Queue(LineBlock(kFinal, raw, 4, lines));
    Bytes buffer;
    ASSERT_EQ(Acquire(info, buffer, 4), 1);
    EXPECT_EQ(After(Written(), Esc('d')), Concat({Bytes{4}, Esc('G')}));
    // Layout 1, no swap: the high byte of each sample.
    EXPECT_EQ(Slice(buffer, lineBytes_, 6), (Bytes{lines[raw + 1], lines[raw + 3], lines[raw + 5],
                                                         lines[raw + 7], lines[raw + 9], lines[raw + 11]}));
}

TEST_F(PageFlowTest, BilevelLineNeverRunsPastTheCallersLine) {
    // Level B4 corrects a mirrored page itself: 250 pixels are scanned as 256 and six more
    // are asked for, which would make 33 bytes of a 32-byte line.
    ScannerSetup scannerSetup;
    scannerSetup.digit = '4';
    record_.mirror = 1;
    AcquireInfo info = Begin(scannerSetup, 0, 250, 1, 1, 11);  // C D B Z L M Q g R H A
    ASSERT_EQ(Value(info.bytesPerLine), 32u);
    const Bytes raw = Pattern(1, 32);
    Queue(LineBlock(kFinal, 32, 1, raw));
    Bytes buffer(33, 0xEE);
    ASSERT_EQ(engine_->AcquireImage(buffer.data(), 32, &info), 1);
    EXPECT_EQ(Slice(buffer, 0, 32), raw);
    // The guard byte behind the caller's 32 bytes: 262 pixels would need 33 bytes and overwrite
    // it.
    EXPECT_EQ(buffer[32], 0xEE);
}

// For this type the page runs through to completion with result 1, but no row is written: both
// 8-byte rows still hold the fill.
TEST_F(PageFlowTest, UnconvertedTypesLeaveTheRowsAsTheyAre) {
    AcquireInfo info = Begin(ScannerSetup{}, 1, 16, 2);
    Queue(LineBlock(kFinal, 8, 2, Pattern(2, 8)));
    Bytes buffer;
    ASSERT_EQ(Acquire(info, buffer, 2), 1);
    EXPECT_EQ(buffer, Bytes(16, 0xEE));
}

// ---- transfer buffer sizing ----------------------------------------------------------------

struct TransferBufferCase {
    std::uint32_t status;  // AcquireInfo status on the first call
    std::uint32_t length;  // of the caller's buffer
    std::uint32_t size;    // of the transfer buffer
};

class TransferBufferTest : public PageTest, public ::testing::WithParamInterface<TransferBufferCase> {};

// info.status is an input to the first AcquireImage call: it chooses between the full-size
// transfer buffer and one derived from the caller's length. It is set after Begin, because Begin
// hands back the info that is changed here.
TEST_P(TransferBufferTest, TransferBufferFollowsTheCallersRequest) {
    const TransferBufferCase& c = GetParam();
    AcquireInfo info = Begin(ScannerSetup{}, TARNWICK_PIXEL_GRAY8, 16, 1);
    Queue(LineBlock(kFinal, 16, 1, Pattern(1, 16)));
    info.status = c.status;
    Bytes buffer(c.length);
    ASSERT_EQ(engine_->AcquireImage(buffer.data(), c.length, &info), 1);
    EXPECT_EQ(EscEngineInspector::TransferBufferSize(*engine_), c.size);
}

// On request the buffer is 65280 bytes whatever the length. Otherwise it is the caller's length
// plus 10, so 16 gives 26 and 48 gives 58, limited to the same 65280: 70000 does not get more.
INSTANTIATE_TEST_SUITE_P(
    Requests, TransferBufferTest,
    ::testing::Values(
        TransferBufferCase{.status = TARNWICK_ACQUIRE_LARGE_BUFFER, .length = 16, .size = 65280},
        TransferBufferCase{.status = TARNWICK_ACQUIRE_OK, .length = 16, .size = 26},
        TransferBufferCase{.status = TARNWICK_ACQUIRE_OK, .length = 48, .size = 58},
        TransferBufferCase{.status = TARNWICK_ACQUIRE_OK, .length = 70000, .size = 65280}),
    [](const auto& info) {
        // Length 16 occurs with both statuses, so the prefix is needed to keep the names distinct.
        return std::string(info.param.status == TARNWICK_ACQUIRE_LARGE_BUFFER ? "LargeBuffer" : "CallersBuffer") +
               std::to_string(info.param.length);
    });

}  // namespace
}  // namespace tarnwick::test
