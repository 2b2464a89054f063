// One-line pages: where the window goes (aligned, clipped, mirrored), how many bytes a line
// has in a data block for each pixel type, and what the caller's line then holds.
#include <functional>
#include <string>
#include <vector>

#include "fs_fixture.h"

namespace tarnwick::test {
namespace {

// Sends single scan lines through the engine and compares both the window asked of the scanner and
// the bytes that reach the caller. OpenWithArea identifies a scanner of a given width, the test
// fills in the record, and DeliverOneLine prepares the page, queues the raw line and acquires it
// into buffer_. Line() and Guard() then split that buffer at lineBytes_, so they mean something
// only after DeliverOneLine. The free functions build the expected line from the same raw bytes.
constexpr std::uint8_t kUntouched = 0xEE;
constexpr std::uint32_t kGuardBytes = 8;

// The values start 1, 4, 7, 10 and wrap at 256. As 3 is odd, they repeat only after 256 bytes, so
// a line that is shifted or has bytes swapped does not compare equal by chance.
Bytes Pattern(std::size_t size) {
    Bytes bytes(size);
    for (std::size_t i = 0; i < size; ++i) bytes[i] = static_cast<std::uint8_t>(i * 3 + 1);
    return bytes;
}

class FsLineTest : public FsEngineTest {
protected:
    void OpenWithArea(std::uint32_t areaWidth) {
        // Open on an engine that is already open sends nothing, so a new area width would go
        // unread without a fresh engine.
        FreshEngine();
        IdentityFields identity;
        // The basic resolution equals the page's 100 dpi, so areaWidth, areaLeft and imageWidth
        // all count the same pixels.
        identity.basicResolution = 100;
        identity.main = {areaWidth, 3000};
        OpenWith(identity);
        record_.resolution = 100;
        record_.zoomPercent = 100;
        record_.imageHeight = 1;
        record_.threshold = -1;
    }

    // Prepares the page and lets the scanner send one line of these raw bytes into a buffer of
    // exactly one delivered line (followed by guard bytes the engine must not touch).
    void DeliverOneLine(const Bytes& raw, std::uint32_t layout = TARNWICK_LAYOUT_TOP_DOWN_RGB) {
        // Prepare comes first because it fills in bytesPerLine, which sizes the buffer below.
        Prepare(layout);
        lineBytes_ = info_.bytesPerLine;
        ScriptReset();
        AcceptSettings();
        // The announced length is that of the raw line, which may differ from the delivered one:
        // 112 bilevel pixels arrive as 14 bytes although an unrounded line of 101 pixels takes 13.
        Queue(StartReply(0x00, 0, 0, static_cast<std::uint32_t>(raw.size())));
        Queue(Block(raw));
        // The marker value shows later which bytes the engine left alone, both at the end of the
        // line and in the guard.
        buffer_.assign(lineBytes_ + kGuardBytes, kUntouched);
        // The status is an input here and is overwritten with the result, so it has to be set
        // again before the call.
        info_.status = TARNWICK_ACQUIRE_LARGE_BUFFER;
        // The engine is told of lineBytes_ only; the guard lies beyond the size it may use.
        engine_->AcquireImage(buffer_.data(), lineBytes_, &info_);
    }

    Bytes Line() const { return Bytes(buffer_.begin(), buffer_.begin() + lineBytes_); }
    Bytes Guard() const { return Bytes(buffer_.begin() + lineBytes_, buffer_.end()); }

    std::uint32_t lineBytes_ = 0;
    std::vector<std::uint8_t> buffer_;
};

// The delivered line: count units of the raw line, then pad copies of the last one, then
// whatever was in the buffer before.
Bytes Expected(const Bytes& raw, std::size_t unitBytes, std::size_t count, std::size_t pad, std::size_t lineBytes) {
    Bytes line(raw.begin(), raw.begin() + static_cast<long>(count * unitBytes));
    // With pad above 0, count must be at least 1, or count - 1 would wrap. For a width of 101 with
    // 41 made up, 60 raw pixels are followed by 41 copies of the 60th.
    for (std::size_t i = 0; i < pad; ++i) line.insert(line.end(), raw.begin() + (count - 1) * unitBytes,
                                                      raw.begin() + count * unitBytes);
    // Bytes between the last pixel and the end of the line are expected untouched: 2 bilevel bytes
    // in a 4-byte line leave two markers.
    line.resize(lineBytes, kUntouched);
    return line;
}

struct WindowCase {
    const char* name;
    std::uint32_t pixelType;  // 0: depth 1; 2: depth 8; 8: depth 12
    bool mirror;
    std::uint32_t x;
    std::uint32_t width;
    std::uint32_t areaWidth;
    // Differs from x when a mirrored window is rounded, because its right end is the one that
    // stays in place.
    std::uint32_t left;  // what the scanner is asked for
    // The width after rounding, which can be above or below the width the caller wants.
    std::uint32_t scanned;
    std::uint32_t pad;  // pixels made up at the line's end
};

class FsWindowTest : public FsLineTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(FsWindowTest, WindowIsAlignedClippedAndPadded) {
    const WindowCase& c = GetParam();
    OpenWithArea(c.areaWidth);
    record_.pixelType = c.pixelType;
    record_.mirror = c.mirror ? 1 : 0;
    record_.areaLeft = c.x;
    record_.imageWidth = c.width;
    // The division by 8 is exact, since the bilevel cases scan multiples of 16 pixels. A 12-bit
    // sample takes two bytes.
    const std::size_t rawBytes = c.pixelType == TARNWICK_PIXEL_BILEVEL ? c.scanned / 8
                                 : c.pixelType == TARNWICK_PIXEL_GRAY8  ? c.scanned
                                                                        : 2 * c.scanned;
    const Bytes raw = Pattern(rawBytes);
    DeliverOneLine(raw);
    ASSERT_EQ(info_.status, TARNWICK_ACQUIRE_OK) << "error " << engine_->GetScanError();
    const Bytes block = SentParamBlock();
    ASSERT_EQ(block.size(), 64u);
    // The position is sent low byte first: 980 is 0x03D4 and stands in the block as D4 03. The
    // shift binds tighter than the OR, so no brackets are needed.
    EXPECT_EQ(block[8] | block[9] << 8, static_cast<int>(c.left));
    EXPECT_EQ(block[16] | block[17] << 8, static_cast<int>(c.scanned));
    EXPECT_EQ(block[36], c.mirror ? 1 : 0);
    // The record keeps the position the caller asked for, not the aligned one: 10 stays 10
    // although the scanner is asked for 9.
    EXPECT_EQ(+record_.imageLeft, c.x);
    if (c.pixelType == TARNWICK_PIXEL_BILEVEL) {
        // Bytes, not pixels: the scanned bytes that fit the line, then one byte per 8 pixels made up.
        const std::size_t copied = std::min<std::size_t>(rawBytes, lineBytes_);
        // 40 pixels with 35 left give 4 scanned bytes and (8 + 7) / 8 = 1 more, a copy of the
        // fourth.
        EXPECT_EQ(Line(), Expected(raw, 1, copied, (c.pad + 7) / 8, lineBytes_));
    } else {
        const std::size_t unit = c.pixelType == TARNWICK_PIXEL_GRAY8 ? 1 : 2;
        // Pixels scanned only for the rounding are dropped here: of 112 samples at depth 12, the
        // caller gets 100.
        EXPECT_EQ(Line(), Expected(raw, unit, c.width - c.pad, c.pad, lineBytes_));
    }
    EXPECT_EQ(Guard(), Bytes(kGuardBytes, kUntouched));
}

// Widths grow to a multiple of 2 at depth 8 and of 16 at depths 1 and 12; where the area has no
// room for that, they shrink to the multiple below and the rest is padded. So 101 becomes 102 or
// 112, and 40 with 35 left becomes 32 plus 8. A mirrored window keeps its right end: 10 + 101 =
// 111, less 102, gives left 9. At x = 0 the end is 101 and 102 would not fit, so 100 are scanned
// from left 1 and one is made up.
INSTANTIATE_TEST_SUITE_P(
    Windows, FsWindowTest,
    ::testing::Values(
        WindowCase{.name = "101AtDepth8", .pixelType = TARNWICK_PIXEL_GRAY8, .mirror = false, .x = 0, .width = 101,
                   .areaWidth = 1000, .left = 0, .scanned = 102, .pad = 0},
        WindowCase{.name = "101AtDepth1", .pixelType = TARNWICK_PIXEL_BILEVEL, .mirror = false, .x = 0, .width = 101,
                   .areaWidth = 1000, .left = 0, .scanned = 112, .pad = 0},
        WindowCase{.name = "10AtDepth1With20Left", .pixelType = TARNWICK_PIXEL_BILEVEL, .mirror = false, .x = 980,
                   .width = 10, .areaWidth = 1000, .left = 980, .scanned = 16, .pad = 0},
        WindowCase{.name = "40AtDepth1With35Left", .pixelType = TARNWICK_PIXEL_BILEVEL, .mirror = false, .x = 965,
                   .width = 40, .areaWidth = 1000, .left = 965, .scanned = 32, .pad = 8},
        WindowCase{.name = "PastTheRightEdgeAtDepth8", .pixelType = TARNWICK_PIXEL_GRAY8, .mirror = false, .x = 940,
                   .width = 101, .areaWidth = 1000, .left = 940, .scanned = 60, .pad = 41},
        WindowCase{.name = "MirroredPastTheRightEdgeAtDepth8", .pixelType = TARNWICK_PIXEL_GRAY8, .mirror = true,
                   .x = 940, .width = 101, .areaWidth = 1000, .left = 940, .scanned = 60, .pad = 41},
        WindowCase{.name = "MirroredRoundingGrowsToTheLeft", .pixelType = TARNWICK_PIXEL_GRAY8, .mirror = true, .x = 10,
                   .width = 101, .areaWidth = 1000, .left = 9, .scanned = 102, .pad = 0},
        WindowCase{.name = "MirroredAtTheAreasOrigin", .pixelType = TARNWICK_PIXEL_GRAY8, .mirror = true, .x = 0,
                   .width = 101, .areaWidth = 1000, .left = 1, .scanned = 100, .pad = 1},
        WindowCase{.name = "100AtDepth12", .pixelType = TARNWICK_PIXEL_GRAY16, .mirror = false, .x = 0, .width = 100,
                   .areaWidth = 1000, .left = 0, .scanned = 112, .pad = 0},
        WindowCase{.name = "PastTheRightEdgeAtDepth12", .pixelType = TARNWICK_PIXEL_GRAY16, .mirror = false, .x = 900,
                   .width = 100, .areaWidth = 1000, .left = 900, .scanned = 96, .pad = 4},
        WindowCase{.name = "MirroredAtTheOriginAtDepth12", .pixelType = TARNWICK_PIXEL_GRAY16, .mirror = true, .x = 0,
                   .width = 100, .areaWidth = 1000, .left = 4, .scanned = 96, .pad = 4},
        WindowCase{.name = "MirroredAtDepth12WithRoom", .pixelType = TARNWICK_PIXEL_GRAY16, .mirror = true, .x = 20,
                   .width = 100, .areaWidth = 1000, .left = 8, .scanned = 112, .pad = 0},
        WindowCase{.name = "MirroredAtTheOriginAtDepth1", .pixelType = TARNWICK_PIXEL_BILEVEL, .mirror = true, .x = 0,
                   .width = 40, .areaWidth = 1000, .left = 8, .scanned = 32, .pad = 8}),
    [](const auto& info) { return std::string(info.param.name); });

struct OutsideCase {
    const char* name;
    std::uint32_t pixelType;
    std::uint32_t x;
    std::uint32_t width;
};

class FsOutsideWindowTest : public FsLineTest, public ::testing::WithParamInterface<OutsideCase> {};

// Preparing the page succeeds; the refusal comes with the first AcquireImage, before anything is
// sent.
TEST_P(FsOutsideWindowTest, WindowWithNothingLeftInsideTheAreaIsRefused) {
    const OutsideCase& c = GetParam();
    OpenWithArea(1000);
    record_.pixelType = c.pixelType;
    record_.areaLeft = c.x;
    record_.imageWidth = c.width;
    Prepare();
    std::vector<std::uint8_t> out;
    Acquire(out, 64, TARNWICK_ACQUIRE_LARGE_BUFFER);
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_DEVICE);
    EXPECT_TRUE(Written().empty());  // no parameter block
}

// The pixels left are fewer than one rounding step: 15 of 16 at depth 1, and 1 of 2 at depth 8.
// The last case starts beyond the area, where an unsigned 1000 - 5000 would wrap to a huge width.
INSTANTIATE_TEST_SUITE_P(
    Windows, FsOutsideWindowTest,
    ::testing::Values(
        OutsideCase{.name = "15PixelsLeftAtDepth1", .pixelType = TARNWICK_PIXEL_BILEVEL, .x = 985, .width = 10},
        OutsideCase{.name = "1PixelLeftAtDepth8", .pixelType = TARNWICK_PIXEL_GRAY8, .x = 999, .width = 10},
        OutsideCase{.name = "OriginAtTheEdge", .pixelType = TARNWICK_PIXEL_GRAY8, .x = 1000, .width = 10},
        OutsideCase{.name = "OriginBeyondTheEdge", .pixelType = TARNWICK_PIXEL_GRAY16, .x = 5000, .width = 10}),
    [](const auto& info) { return std::string(info.param.name); });

struct FormatCase {
    const char* name;
    std::uint32_t pixelType;
    std::uint32_t reduce;
    std::uint32_t layout;
    std::uint32_t rawBytes;  // one line of 16 pixels as the scanner sends it
    // Computes the expected line from the raw one, including any bytes that stay untouched.
    std::function<Bytes(const Bytes&)> delivered;
};

// Samples arrive low byte first, so the odd offsets hold the high bytes that are kept. The pixel
// 1, 4, 7, 10, 13, 16 becomes 4, 10, 16, or 16, 10, 4 when swapped. The size must be a multiple of
// 6, as the last pixel is read without a check.
Bytes Rgb48Reduced(const Bytes& raw, bool swap) {
    Bytes out;
    for (std::size_t p = 0; p < raw.size(); p += 6) {
        if (swap) {
            out.insert(out.end(), {raw[p + 5], raw[p + 3], raw[p + 1]});
        } else {
            out.insert(out.end(), {raw[p + 1], raw[p + 3], raw[p + 5]});
        }
    }
    return out;
}

// The channels change places but the two bytes of each sample keep their order: 1, 4, 7, 10, 13,
// 16 becomes 13, 16, 7, 10, 1, 4.
Bytes Rgb48Swapped(const Bytes& raw) {
    Bytes out;
    for (std::size_t p = 0; p < raw.size(); p += 6) {
        out.insert(out.end(), {raw[p + 4], raw[p + 5], raw[p + 2], raw[p + 3], raw[p], raw[p + 1]});
    }
    return out;
}

Bytes HighBytes(const Bytes& raw) {
    Bytes out;
    for (std::size_t i = 1; i < raw.size(); i += 2) out.push_back(raw[i]);
    return out;
}

// Three bytes 21 43 65 hold the 12-bit samples 0x642 and 0x531.
Bytes Packed12(std::size_t pairs) {
    Bytes raw;
    for (std::size_t i = 0; i < pairs; ++i) raw.insert(raw.end(), {0x21, 0x43, 0x65});
    return raw;
}

class FsFormatTest : public FsLineTest, public ::testing::WithParamInterface<FormatCase> {};

TEST_P(FsFormatTest, EachPixelTypeCutsTheLinesTheScannerSends) {
    const FormatCase& c = GetParam();
    OpenWithArea(1000);
    record_.pixelType = c.pixelType;
    record_.reduceDepth = c.reduce;
    record_.imageWidth = 16;
    // The 12-bit case expects fixed output bytes, so it needs this fixed input instead of the
    // pattern.
    const Bytes raw = c.pixelType == TARNWICK_PIXEL_RGB12 ? Packed12(8) : Pattern(c.rawBytes);
    // Stops the case if the table's byte count and the generated line disagree; eight pairs give
    // 24 bytes.
    ASSERT_EQ(raw.size(), c.rawBytes);
    DeliverOneLine(raw, c.layout);
    ASSERT_EQ(info_.status, TARNWICK_ACQUIRE_OK) << "error " << engine_->GetScanError();
    // The page is one line high, so a single call completes it.
    EXPECT_EQ(info_.pageComplete, 1u);
    EXPECT_EQ(Line(), c.delivered(raw));
    EXPECT_EQ(Guard(), Bytes(kGuardBytes, kUntouched));
    // Nothing may stay queued: a wrong idea of the raw line's length would leave bytes behind.
    EXPECT_EQ(ScriptPendingReply(), 0u);
}

// A width of 16 already fits the rounding at each depth, so neither padding nor dropped pixels
// blur the conversion. The 24-bit line is the same in both layouts, while the 48-bit line has its
// channels swapped for the bottom-up one.
INSTANTIATE_TEST_SUITE_P(
    Formats, FsFormatTest,
    ::testing::Values(
        FormatCase{.name = "Bilevel", .pixelType = TARNWICK_PIXEL_BILEVEL, .reduce = 0,
                   .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .rawBytes = 2,
                   .delivered = [](const Bytes& raw) { return Concat({raw, {kUntouched, kUntouched}}); }},
        FormatCase{.name = "Grey", .pixelType = TARNWICK_PIXEL_GRAY8, .reduce = 0,
                   .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .rawBytes = 16,
                   .delivered = [](const Bytes& raw) { return raw; }},
        FormatCase{.name = "Colour", .pixelType = TARNWICK_PIXEL_RGB24, .reduce = 0,
                   .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .rawBytes = 48,
                   .delivered = [](const Bytes& raw) { return raw; }},
        FormatCase{.name = "ColourOtherLayout", .pixelType = TARNWICK_PIXEL_RGB24, .reduce = 0,
                   .layout = TARNWICK_LAYOUT_BOTTOM_UP, .rawBytes = 48,
                   .delivered = [](const Bytes& raw) { return raw; }},
        // Depth 4 in three channels: three bytes for every two pixels.
        FormatCase{.name = "12BitColour", .pixelType = TARNWICK_PIXEL_RGB12, .reduce = 0,
                   .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .rawBytes = 24,
                   .delivered =
                       [](const Bytes&) {
                           Bytes out;
                           // Each sample becomes two bytes, high byte first: 0x642 gives 06 42 and
                           // 0x531 gives 05 31.
                           for (int i = 0; i < 8; ++i) out.insert(out.end(), {0x06, 0x42, 0x05, 0x31});
                           return out;
                       }},
        // 12-bit samples arrive as two bytes each, also when 8-bit samples are delivered.
        FormatCase{.name = "DeepColour", .pixelType = TARNWICK_PIXEL_RGB48, .reduce = 0,
                   .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .rawBytes = 96,
                   .delivered = [](const Bytes& raw) { return raw; }},
        FormatCase{.name = "DeepColourSwapped", .pixelType = TARNWICK_PIXEL_RGB48, .reduce = 0,
                   .layout = TARNWICK_LAYOUT_BOTTOM_UP, .rawBytes = 96, .delivered = Rgb48Swapped},
        FormatCase{.name = "DeepColourAt8Bits", .pixelType = TARNWICK_PIXEL_RGB48, .reduce = 1,
                   .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .rawBytes = 96,
                   .delivered = [](const Bytes& raw) { return Rgb48Reduced(raw, false); }},
        FormatCase{.name = "DeepColourAt8BitsSwapped", .pixelType = TARNWICK_PIXEL_RGB48, .reduce = 1,
                   .layout = TARNWICK_LAYOUT_BOTTOM_UP, .rawBytes = 96,
                   .delivered = [](const Bytes& raw) { return Rgb48Reduced(raw, true); }},
        FormatCase{.name = "DeepGrey", .pixelType = TARNWICK_PIXEL_GRAY16, .reduce = 0,
                   .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .rawBytes = 32,
                   .delivered = [](const Bytes& raw) { return raw; }},
        FormatCase{.name = "DeepGreyAt8Bits", .pixelType = TARNWICK_PIXEL_GRAY16, .reduce = 1,
                   .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB, .rawBytes = 32, .delivered = HighBytes}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FsLineTest, BilevelLinesAreInvertedOnRequestAndNeverOverrunAnUnroundedLine) {
    OpenWithArea(1000);
    record_.pixelType = TARNWICK_PIXEL_BILEVEL;
    record_.invertBilevel = 1;
    record_.imageWidth = 101;  // 13 bytes delivered; the scanner sends 112 pixels, 14 bytes
    const Bytes raw = Pattern(14);
    // With this layout the line is not rounded up, so the 14th scanned byte has no room and would
    // land in the guard if it were copied.
    DeliverOneLine(raw, 4);
    ASSERT_EQ(info_.status, TARNWICK_ACQUIRE_OK);
    ASSERT_EQ(lineBytes_, 13u);
    Bytes inverted;
    // The operand of ~ is promoted to int, so the result is cut back to one byte: 1 becomes 0xFE.
    for (std::size_t i = 0; i < 13; ++i) inverted.push_back(static_cast<std::uint8_t>(~raw[i]));
    EXPECT_EQ(Line(), inverted);
    EXPECT_EQ(Guard(), Bytes(kGuardBytes, kUntouched));
}

// Reduced depth changes the values of 8-bit grey but not their number: four samples still give
// four bytes, with 11 delivered as 10 and 255 as 234.
TEST_F(FsLineTest, GreyWithReducedDepthIsFolded) {
    OpenWithArea(1000);
    record_.pixelType = TARNWICK_PIXEL_GRAY8;
    record_.reduceDepth = 1;
    record_.imageWidth = 4;
    DeliverOneLine({11, 253, 255, 22});
    ASSERT_EQ(info_.status, TARNWICK_ACQUIRE_OK);
    EXPECT_EQ(Line(), (Bytes{10, 231, 234, 20}));
}

}  // namespace
}  // namespace tarnwick::test
