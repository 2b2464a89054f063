// Options that change the samples: single-channel scans, downloaded tone tables, gamma codes
// and the bi-level threshold, each compared with the chart's untoned samples transformed as
// the scanner is documented to transform them.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <ostream>
#include <string>
#include <vector>

#include "page_compare.h"

namespace tarnwick::e2e {
namespace {

const std::vector<std::string> kProfiles = {"esc-b8", "fs-b8"};
const Format kGrey{TARNWICK_PIXEL_GRAY8, false};
const Format kColour{TARNWICK_PIXEL_RGB24, false};
const Format kDeepColour{TARNWICK_PIXEL_RGB48, false};
const Format kBilevel{TARNWICK_PIXEL_BILEVEL, false};
// The colour field: every channel varies across the window.
const Window kColourField{100, 40, 620, 64, 23};
// Rows of the grey ramp, black at 0.5 in to white at 8.0 in.
const Window kRamp{100, 0, 110, 848, 5};

// Cuts the name at the hyphen, since GoogleTest parameter names may hold only letters, digits and
// underscores: "esc-b8" becomes "esc".
std::string ShortName(const std::string& profile) { return profile.substr(0, profile.find('-')); }

// --- Single channel ---------------------------------------------------------------------

struct ChannelCase {
    std::string profile;
    // Copied unchanged into the record; values outside 1 to 3 are expected to give plain grey.
    std::uint16_t dropoutChannel;
};

// GoogleTest finds this overload by the argument's namespace and uses it to print the parameter in
// failure messages.
void PrintTo(const ChannelCase& c, std::ostream* os) { *os << c.profile << " channel " << c.dropoutChannel; }

class SingleChannelTest : public ::testing::TestWithParam<ChannelCase> {};

// Scans in grey with a dropout channel set and expects the line to equal one channel of a colour
// rendering of the same window. The field varies in all channels, so picking the wrong one shows
// up as a byte mismatch.
TEST_P(SingleChannelTest, GreyLineIsThatChannel) {
    const ChannelCase& c = GetParam();
    const DeliveredPage page = ScanThroughExports({c.profile, kGrey, 1, kColourField, [&](ScannerRecord& r) {
                                                       // The mode stays on for channel 0 too, so that case
                                                       // tests the fallback to grey with the option active.
                                                       r.dropoutMode = 1;
                                                       r.dropoutChannel = c.dropoutChannel;
                                                   }});
    const ChartSamples colour = RenderChart(c.profile, kColourField, ScannerRendering(kColour));
    const ChartSamples grey = RenderChart(c.profile, kColourField, ScannerRendering(kGrey));
    EXPECT_TRUE(PageMatches(page, kColourField.height, [&](std::uint32_t y) {
        std::vector<std::uint8_t> line;
        for (std::uint32_t x = 0; x < kColourField.width; ++x) {
            // Channels 1-3 are red, green, blue; any other value scans grey.
            const bool channel = c.dropoutChannel >= 1 && c.dropoutChannel <= 3;
            // Record channels count from 1 and sample channels from 0, so channel 3 reads index 2,
            // blue.
            line.push_back(static_cast<std::uint8_t>(channel ? colour.At(x, y, c.dropoutChannel - 1u) : grey.At(x, y)));
        }
        return line;
    }));
}

std::vector<ChannelCase> ChannelCases() {
    std::vector<ChannelCase> cases;
    for (const std::string& profile : kProfiles) {
        // The 0 at the end is the case that falls back to grey.
        for (const std::uint16_t channel : {1, 2, 3, 0}) cases.push_back({profile, channel});
    }
    return cases;
}

INSTANTIATE_TEST_SUITE_P(Engines, SingleChannelTest, ::testing::ValuesIn(ChannelCases()), [](const auto& info) {
    return ShortName(info.param.profile) + "_channel" + std::to_string(info.param.dropoutChannel);
});

// --- Downloaded tone tables -------------------------------------------------------------

// Three tables that cannot be mistaken for one another or for no table.
std::uint8_t ToneRed(std::uint32_t i) { return static_cast<std::uint8_t>(255 - i); }
// Compresses the range to 64 to 191, so neither black nor white survives.
std::uint8_t ToneGreen(std::uint32_t i) { return static_cast<std::uint8_t>(64 + i / 2); }
// The exclusive-or maps the 256 inputs to 256 different outputs in a scattered order, so
// neighbouring samples do not stay in sequence.
std::uint8_t ToneBlue(std::uint32_t i) { return static_cast<std::uint8_t>(i ^ 0x5A); }

// Fills the tables from the same functions the test applies to its expected samples, so the two
// sides cannot drift apart. The tables hold one entry per 8-bit sample value.
void DownloadTables(ScannerRecord& r) {
    for (std::uint32_t i = 0; i < 256; ++i) {
        r.toneR[i] = ToneRed(i);
        r.toneG[i] = ToneGreen(i);
        r.toneB[i] = ToneBlue(i);
    }
    r.downloadTone = 1;
    r.gammaForTables = 0x02;  // the gamma code that leaves samples as they are
}

struct ToneCase {
    std::string name;
    Format format;
    bool singleRed;  // single-channel red: the one table sent is the red one
};

void PrintTo(const ToneCase& c, std::ostream* os) { *os << c.name; }

class ToneTableTest : public ::testing::TestWithParam<std::tuple<std::string, ToneCase>> {};

// Renders the chart without tone, applies the tone functions in the test itself and compares the
// result with a scan made with the tables downloaded. Which function applies depends on the pixel
// type and on whether a single channel is scanned.
TEST_P(ToneTableTest, SamplesPassThroughTheTables) {
    const auto& [profile, c] = GetParam();
    const DeliveredPage page = ScanThroughExports({profile, c.format, 1, kColourField, [&](ScannerRecord& r) {
                                                       DownloadTables(r);
                                                       // Added on top of the tables, so this case combines
                                                       // both options in one scan.
                                                       if (c.singleRed) {
                                                           r.dropoutMode = 1;
                                                           r.dropoutChannel = 1;
                                                       }
                                                   }});
    const ChartSamples colour = RenderChart(profile, kColourField, ScannerRendering(kColour));
    const ChartSamples grey = RenderChart(profile, kColourField, ScannerRendering(kGrey));
    // Only the 48-bit case reads this rendering; it is the one whose depth matches the delivered
    // samples.
    const ChartSamples deep = RenderChart(profile, kColourField, ScannerRendering(c.format));
    EXPECT_TRUE(PageMatches(page, kColourField.height, [&](std::uint32_t y) {
        std::vector<std::uint8_t> line;
        for (std::uint32_t x = 0; x < kColourField.width; ++x) {
            switch (c.format.pixelType) {
                case 5:
                    line.push_back(ToneRed(colour.At(x, y, 0)));
                    line.push_back(ToneGreen(colour.At(x, y, 1)));
                    line.push_back(ToneBlue(colour.At(x, y, 2)));
                    break;
                case 2:
                    // Grey goes through the green table, a single channel through the one sent.
                    line.push_back(c.singleRed ? ToneRed(colour.At(x, y, 0)) : ToneGreen(grey.At(x, y)));
                    break;
                default: break;
            }
        }
        // Deep samples are not toned.
        return c.format.pixelType == 7 ? ExpectedLine(deep, y, c.format, 1, kColourField.width) : line;
    }));
}

// Pairs both profiles with the four tone cases, giving eight tests.
INSTANTIATE_TEST_SUITE_P(Engines, ToneTableTest,
                         ::testing::Combine(::testing::ValuesIn(kProfiles),
                                            ::testing::Values(ToneCase{"Colour", kColour, false},
                                                              ToneCase{"Grey", kGrey, false},
                                                              ToneCase{"SingleRed", kGrey, true},
                                                              ToneCase{"Deep48", kDeepColour, false})),
                         [](const auto& info) {
                             return ShortName(std::get<0>(info.param)) + "_" + std::get<1>(info.param).name;
                         });

// --- Gamma codes without tables ---------------------------------------------------------

class GammaTest : public ::testing::TestWithParam<std::tuple<std::string, std::uint16_t>> {};

// Compares within a tolerance and so does not use PageMatches. For gammaX100 of 100 the exponent
// is 2.2 and a sample of 128 should come back near 56; for 300 it is about 0.73 and the same
// sample rises to about 154.
TEST_P(GammaTest, GreyFollowsTheCurve) {
    const auto& [profile, gammaX100] = GetParam();
    const DeliveredPage page =
        ScanThroughExports({profile, kGrey, 1, kRamp, [&](ScannerRecord& r) { r.gammaX100 = gammaX100; }});
    const ChartSamples grey = RenderChart(profile, kRamp, ScannerRendering(kGrey));
    // The chart is encoded for gamma 2.2; another gamma re-encodes each sample.
    const double exponent = 2.2 / (gammaX100 / 100.0);
    // Stops here if the scan failed or came up short, because the loop indexes page.lines
    // directly.
    ASSERT_EQ(page.lines.size(), kRamp.height);
    for (std::uint32_t y = 0; y < kRamp.height; ++y) {
        for (std::uint32_t x = 0; x < kRamp.width; ++x) {
            // Scaling to the range 0 to 1 keeps black at 0 and white at 255 whatever the exponent.
            const double curved = 255.0 * std::pow(grey.At(x, y) / 255.0, exponent);
            // One level of slack allows for a curve rounded or truncated to whole values.
            ASSERT_LE(std::abs(page.lines[y][x] - curved), 1.0) << "line " << y << " pixel " << x;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, GammaTest,
                         ::testing::Combine(::testing::ValuesIn(kProfiles),
                                            ::testing::Values<std::uint16_t>(100, 250, 280, 300)),
                         [](const auto& info) {
                             return ShortName(std::get<0>(info.param)) + "_gamma" +
                                    std::to_string(std::get<1>(info.param));
                         });

// --- Threshold --------------------------------------------------------------------------

// Where a bi-level line of the ramp turns white: the first white pixel after the first black
// one (the page is white left of the ramp).
std::uint32_t RampEdge(const std::vector<std::uint8_t>& line, std::uint32_t width) {
    // Pixels are packed with the leftmost in the top bit: pixel 10 is mask 0x20 in byte 1.
    const auto white = [&](std::uint32_t x) { return (line[x / 8] & (0x80 >> (x % 8))) != 0; };
    // The two loops skip the white margin and then the black part. A line with no such edge, all
    // white or all black, returns width, which the caller's upper check rejects.
    std::uint32_t x = 0;
    while (x < width && white(x)) ++x;
    while (x < width && !white(x)) ++x;
    return x;
}

class ThresholdTest : public ::testing::TestWithParam<std::string> {};

// Checks the threshold in two ways: bit by bit against the grey rendering, and by the position of
// the black-to-white edge, which must move right as the threshold rises. The second check does not
// depend on the grey rendering.
TEST_P(ThresholdTest, MovesTheEdgeOnTheRamp) {
    const std::string& profile = GetParam();
    const ChartSamples grey = RenderChart(profile, kRamp, ScannerRendering(kGrey));
    // Carries over between thresholds, so the list below has to stay in ascending order of
    // effective level. The -1 fits between 0x60 and 0xC0 because it counts as 0x80.
    std::uint32_t previousEdge = 0;
    // -1 leaves the scanner's default of 0x80.
    for (const std::int16_t threshold : {0x20, 0x60, -1, 0xC0, 0xF0}) {
        // Adds the threshold to any failure message from this pass of the loop.
        SCOPED_TRACE(threshold);
        const std::uint8_t level = threshold == -1 ? 0x80 : static_cast<std::uint8_t>(threshold);
        for (const bool invert : {false, true}) {
            const DeliveredPage page = ScanThroughExports({profile, kBilevel, 1, kRamp, [&](ScannerRecord& r) {
                                                               r.threshold = threshold;
                                                               r.invertBilevel = invert ? 1 : 0;
                                                           }});
            EXPECT_TRUE(PageMatches(page, kRamp.height, [&](std::uint32_t y) {
                // The ramp is 848 pixels wide, exactly 106 bytes, so there are no trailing bits to
                // account for.
                std::vector<std::uint8_t> line((kRamp.width + 7) / 8, 0);
                for (std::uint32_t x = 0; x < kRamp.width; ++x) {
                    // A sample equal to the level counts as white. Comparing with invert sets the
                    // bit for white pixels in a plain scan and for black ones in an inverted scan.
                    if ((grey.At(x, y) >= level) != invert) line[x / 8] |= static_cast<std::uint8_t>(0x80 >> (x % 8));
                }
                return line;
            })) << (invert ? "inverted" : "plain");
            // RampEdge takes a set bit as white, which holds only for the plain scan. The empty
            // test is needed because EXPECT_TRUE lets the loop go on after a failed scan, and
            // lines[0] would then not exist.
            if (invert || page.lines.empty()) continue;
            const std::uint32_t edge = RampEdge(page.lines[0], kRamp.width);
            // The ramp brightens to the right, so a higher threshold is first met further along.
            // Equal edges fail as well, which catches a threshold that has no effect.
            EXPECT_GT(edge, previousEdge);
            EXPECT_LT(edge, kRamp.width);
            previousEdge = edge;
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, ThresholdTest, ::testing::ValuesIn(kProfiles),
                         [](const auto& info) { return ShortName(info.param); });

}  // namespace
}  // namespace tarnwick::e2e
