// The image side: chart orientation, sample packing by depth and colour code, tone.
#include <gtest/gtest.h>

#include <algorithm>

#include "chart.h"
#include "wire.h"

namespace tessport_sim {
namespace {

// Renders small windows of a synthetic chart page and compares the raw bytes. The fixture builds
// the chart, Settings describes a window, and RenderScan returns the bytes with their line length
// and line count. The chart is laid out in inches but windows are given in pixels, so resolution
// and offsets are chosen together to land on a known mark, ramp or patch. Several tests keep one
// scan as the reference, change the same settings object and scan again, so the order of those
// changes matters.
constexpr double kWidth = 8.5;
constexpr double kHeight = 11.7;

// The window counts pixels at dpi, not inches: at 20 dpi, left 10 and top 24 start it 0.5 in
// across and 1.2 in down. Mirror, threshold and tone keep their ScanSettings defaults until a test
// sets them.
ScanSettings Settings(double dpi, std::uint32_t left, std::uint32_t top, std::uint32_t width, std::uint32_t height,
                      std::uint8_t colour = 0x00, std::uint8_t depth = 8) {
    ScanSettings s;
    s.xDpi = s.yDpi = dpi;
    s.left = left;
    s.top = top;
    s.width = width;
    s.height = height;
    s.colourCode = colour;
    s.depth = depth;
    return s;
}

class ChartTest : public ::testing::Test {
protected:
    std::unique_ptr<PageSource> chart = MakeTestChart(kWidth, kHeight);
};

TEST_F(ChartTest, OrientationMarksShowMirrorAndUpsideDown) {
    // The whole platen at 10 dpi, grey: the square covers 0.25-0.75 in, the bar the right end.
    const std::uint32_t w = 85, h = 117;
    RawScan plain = RenderScan(*chart, Settings(10, 0, 0, w, h));
    auto at = [&](const RawScan& scan, std::uint32_t x, std::uint32_t y) { return scan.bytes[y * w + x]; };
    EXPECT_EQ(at(plain, 5, 5), 0) << "square at the top left";
    EXPECT_EQ(at(plain, w - 6, 5), 255) << "no square at the top right";
    EXPECT_EQ(at(plain, w - 6, 3), 0) << "bar at the top right";
    EXPECT_EQ(at(plain, 5, h - 6), 255) << "nothing at the bottom left";

    ScanSettings mirrored = Settings(10, 0, 0, w, h);
    mirrored.mirror = true;
    RawScan flipped = RenderScan(*chart, mirrored);
    // Column x must equal column w - 1 - x, so 5 pairs with 79. Steps of seven rows skip row 5, so
    // the square needs its own check below.
    for (std::uint32_t y = 0; y < h; y += 7) {
        for (std::uint32_t x = 0; x < w; ++x) ASSERT_EQ(at(flipped, x, y), at(plain, w - 1 - x, y)) << x << "," << y;
    }
    EXPECT_EQ(at(flipped, w - 6, 5), 0) << "the mirrored square is at the right";
}

TEST_F(ChartTest, MirrorFlipsWithinTheWindowOnly) {
    // The window runs from 0.2 to 0.8 in across. A flip about the whole page would bring in
    // content from the right side; here pixel 0 must pair with pixel 29 of the same line.
    ScanSettings window = Settings(50, 10, 60, 30, 4);
    RawScan plain = RenderScan(*chart, window);
    window.mirror = true;
    RawScan mirrored = RenderScan(*chart, window);
    for (std::uint32_t y = 0; y < 4; ++y) {
        for (std::uint32_t x = 0; x < 30; ++x) EXPECT_EQ(mirrored.bytes[y * 30 + x], plain.bytes[y * 30 + 29 - x]);
    }
}

TEST_F(ChartTest, GreyRampRisesFromBlackToWhite) {
    // Ramp band 1.0-1.5 in, from 0.5 in to 8.0 in.
    RawScan ramp = RenderScan(*chart, Settings(20, 10, 24, 150, 1));
    // 150 pixels span the ramp, about 1.7 of the 255 grey steps each, so the end pixels need not
    // be exactly 0 and 255.
    EXPECT_LE(ramp.bytes.front(), 2);
    EXPECT_GE(ramp.bytes.back(), 253);
    EXPECT_TRUE(std::is_sorted(ramp.bytes.begin(), ramp.bytes.end()));
}

struct ColourCase {
    std::uint8_t colour;
    std::vector<std::uint8_t> redPatch;  // the bytes of one pixel in the red patch
};

TEST_F(ChartTest, ColourCodesOrderAndSelectChannels) {
    // The red patch: band 2.0-2.8 in, first eighth of 0.5-8.0 in. One pixel at (1.0, 2.4) in.
    const ColourCase cases[] = {
        {0x13, {255, 0, 0}}, {0x23, {0, 0, 255}}, {0x10, {255}}, {0x20, {0}}, {0x30, {0}}, {0x00, {76}},
    };
    for (const ColourCase& c : cases) {
        // Comparing the whole vector also checks the sample count: three bytes for 0x13 (red
        // first) and 0x23 (blue first), one for the others. Grey 76 is red's usual luma share,
        // 0.299 x 255 = 76.2.
        RawScan scan = RenderScan(*chart, Settings(10, 10, 24, 1, 1, c.colour, 8));
        EXPECT_EQ(scan.bytes, c.redPatch) << "colour code " << int(c.colour);
    }
}

TEST_F(ChartTest, LineSequenceSendsRedGreenBluePlanesForEachImageLine) {
    ScanSettings settings = Settings(30, 15, 60, 200, 3, 0x02, 4);
    RawScan planes = RenderScan(*chart, settings);
    ASSERT_EQ(planes.lineCount, 9u);
    const std::uint8_t singles[3] = {0x10, 0x20, 0x30};
    for (int p = 0; p < 3; ++p) {
        settings.colourCode = singles[p];
        RawScan single = RenderScan(*chart, settings);
        for (std::uint32_t line = 0; line < 3; ++line) {
            auto begin = planes.bytes.begin() + (3 * line + p) * planes.bytesPerLine;
            EXPECT_TRUE(std::equal(begin, begin + planes.bytesPerLine,
                                   single.bytes.begin() + line * single.bytesPerLine)) << "plane " << p << " line " << line;
        }
    }
}

struct LengthCase {
    std::uint32_t width;
    std::uint8_t colour;
    std::uint8_t depth;
    std::uint32_t bytes;
};

// Each line is rounded up to whole bytes, and depths 3 and 12 travel in 4 and 16 bits. Width 101
// in colour at depth 4 is 101 x 3 x 4 = 1212 bits or 151.5 bytes, so 152. Code 0x02 counts one
// channel because each plane has its own raw line.
TEST_F(ChartTest, RawLineLengthIsWidthTimesChannelsTimesWireBits) {
    const LengthCase cases[] = {
        {101, 0x00, 1, 13}, {101, 0x00, 3, 51}, {101, 0x00, 4, 51}, {101, 0x00, 8, 101},
        {101, 0x00, 12, 202}, {101, 0x00, 16, 202}, {101, 0x13, 4, 152}, {100, 0x13, 4, 150},
        {101, 0x23, 8, 303}, {101, 0x13, 16, 606}, {101, 0x02, 4, 51}, {101, 0x30, 1, 13},
    };
    for (const LengthCase& c : cases) {
        RawScan scan = RenderScan(*chart, Settings(50, 0, 0, c.width, 1, c.colour, c.depth));
        EXPECT_EQ(scan.bytesPerLine, c.bytes) << c.width << " " << int(c.colour) << " " << int(c.depth);
    }
}

// Every packed depth is derived from the same 16-bit samples.
TEST_F(ChartTest, DepthsPackTheSameSamples) {
    const std::uint32_t w = 64;
    ScanSettings s = Settings(40, 20, 40, w, 1, 0x13, 16);  // across the grey ramp
    RawScan deep = RenderScan(*chart, s);
    auto sample = [&](std::uint32_t pixel, int c) { return LoadLe16(&deep.bytes[6 * pixel + 2 * c]); };

    s.depth = 12;
    RawScan twelve = RenderScan(*chart, s);
    s.depth = 8;
    RawScan eight = RenderScan(*chart, s);
    s.depth = 4;
    RawScan four = RenderScan(*chart, s);
    s.depth = 3;
    RawScan three = RenderScan(*chart, s);
    // A sample of 0x3A7C must give 0x3A70 at depth 12, 0x3A at 8, nibble 3 at 4 and nibble 2 at 3,
    // where the top three bits, 001, are shifted up by one inside the nibble.
    for (std::uint32_t p = 0; p < w; ++p) {
        for (int c = 0; c < 3; ++c) {
            std::uint16_t v = sample(p, c);
            EXPECT_EQ(LoadLe16(&twelve.bytes[6 * p + 2 * c]), v & 0xFFF0);
            EXPECT_EQ(eight.bytes[3 * p + c], v >> 8);
            // Two pixels in three bytes: component c of the even pixel high, of the odd pixel low.
            std::uint8_t packed = four.bytes[3 * (p / 2) + c];
            EXPECT_EQ(p % 2 ? packed & 0x0F : packed >> 4, v >> 12) << p;
            std::uint8_t packed3 = three.bytes[3 * (p / 2) + c];
            EXPECT_EQ(p % 2 ? packed3 & 0x0F : packed3 >> 4, (v >> 13) << 1) << p;
        }
    }
}

TEST_F(ChartTest, BilevelIsMostSignificantBitFirstWithWhiteAsOneAboveTheThreshold) {
    ScanSettings s = Settings(40, 20, 40, 64, 1, 0x00, 8);
    RawScan grey = RenderScan(*chart, s);
    for (std::uint8_t threshold : {0x40, 0x80, 0xC0}) {
        s.depth = 1;
        s.threshold = threshold;
        RawScan bits = RenderScan(*chart, s);
        ASSERT_EQ(bits.bytes.size(), 8u);
        for (std::uint32_t p = 0; p < 64; ++p) {
            // Pixel 10 is in byte 1 at shift 5. A grey value equal to the threshold counts as
            // white.
            bool white = (bits.bytes[p / 8] >> (7 - p % 8)) & 1;
            EXPECT_EQ(white, grey.bytes[p] >= threshold) << "pixel " << p << " threshold " << int(threshold);
        }
    }
}

TEST_F(ChartTest, ToneTablesAndGammaCodesShapeEightBitSamples) {
    ScanSettings s = Settings(40, 20, 40, 64, 1, 0x13, 8);
    RawScan plain = RenderScan(*chart, s);
    for (int i = 0; i < 256; ++i) {
        s.tone.tables[ToneSettings::kRed][i] = static_cast<std::uint8_t>(255 - i);
        s.tone.tables[ToneSettings::kMono][i] = static_cast<std::uint8_t>(i / 2);
    }
    // Both tables are loaded for a colour scan, so an unchanged green shows that the mono table
    // does not stand in for a channel without its own.
    s.tone.loaded[ToneSettings::kRed] = true;
    s.tone.loaded[ToneSettings::kMono] = true;
    RawScan toned = RenderScan(*chart, s);
    for (std::size_t p = 0; p < 64; ++p) {
        EXPECT_EQ(toned.bytes[3 * p], 255 - plain.bytes[3 * p]) << "red uses its table";
        EXPECT_EQ(toned.bytes[3 * p + 1], plain.bytes[3 * p + 1]) << "green has none";
    }
    s.colourCode = 0x00;
    RawScan mono = RenderScan(*chart, s);
    // Only the flags are cleared; the table contents stay and must now be ignored.
    s.tone.loaded = {};
    RawScan greyPlain = RenderScan(*chart, s);
    for (std::size_t p = 0; p < 64; ++p) EXPECT_EQ(mono.bytes[p], greyPlain.bytes[p] / 2) << "grey uses the mono table";

    s.tone.gammaCode = 0x01;  // gamma 1.0: darker mid-tones than the neutral 2.2
    RawScan linear = RenderScan(*chart, s);
    EXPECT_LT(linear.bytes[32], greyPlain.bytes[32]);
}

TEST_F(ChartTest, ResolutionScalesThePageNotTheContent) {
    // The same physical strip at 50 and 100 dpi: every second pixel of the finer scan matches.
    RawScan coarse = RenderScan(*chart, Settings(50, 25, 120, 200, 1, 0x13, 8));   // colour patches
    RawScan fine = RenderScan(*chart, Settings(100, 50, 241, 400, 1, 0x13, 8));
    std::size_t same = 0;
    // Coarse pixel p spans fine pixels 2p and 2p + 1, and byte 6 * p + 3 starts the second. The
    // two scans may sample on different sides of a patch edge, so up to ten of the 200 may differ.
    for (std::size_t p = 0; p < 200; ++p) {
        same += std::equal(&coarse.bytes[3 * p], &coarse.bytes[3 * p + 3], &fine.bytes[6 * p + 3]) ? 1 : 0;
    }
    EXPECT_GE(same, 190u);
}

}  // namespace
}  // namespace tessport_sim
