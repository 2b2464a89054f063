// Every pixel type each engine delivers, in every layout, scanned through the exports from the
// simulated scanner and compared byte for byte with the chart the scanner renders.
#include <gtest/gtest.h>

#include <cmath>
#include <ostream>
#include <string>
#include <vector>

#include "page_compare.h"

namespace tarnwick::e2e {
namespace {

struct FormatCase {
    std::string profile;
    Format format;
    std::uint32_t layout;
    std::uint32_t width;
};

std::string CaseName(const FormatCase& c) {
    std::string name = c.profile + "_type" + std::to_string(c.format.pixelType) + (c.format.reduceDepth ? "r" : "") +
                       "_layout" + std::to_string(c.layout) + "_width" + std::to_string(c.width);
    for (char& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name;
}

// Layouts: 1 top-down in the scanner's order, 2 bottom-up swapped, 3 top-down swapped, 4
// bottom-up swapped with an unrounded line on the FS engine.
const std::vector<std::uint32_t> kLayouts = {TARNWICK_LAYOUT_TOP_DOWN_RGB, TARNWICK_LAYOUT_BOTTOM_UP,
                                             TARNWICK_LAYOUT_TOP_DOWN, TARNWICK_LAYOUT_BOTTOM_UP_UNROUNDED};
// An odd width, and one that the 16-pixel alignment of 1-bit scans rounds past a whole byte.
const std::vector<std::uint32_t> kWidths = {61, 40};

std::vector<FormatCase> AllCases() {
    std::vector<FormatCase> cases;
    for (const auto& [profile, formats] : {std::pair{"esc-b8", kEscFormats}, std::pair{"fs-b8", kFsFormats}}) {
        for (const Format& format : formats) {
            for (const std::uint32_t layout : kLayouts) {
                for (const std::uint32_t width : kWidths) cases.push_back({profile, format, layout, width});
            }
        }
    }
    // A level-1 scanner: one line per block, no block mode.
    for (const Format& format : {Format{TARNWICK_PIXEL_BILEVEL, false}, Format{TARNWICK_PIXEL_GRAY8, false},
                                 Format{TARNWICK_PIXEL_RGB24, false}, Format{TARNWICK_PIXEL_RGB48, false}}) {
        cases.push_back({"esc-b3", format, TARNWICK_LAYOUT_BOTTOM_UP, 61});
    }
    return cases;
}

void PrintTo(const FormatCase& c, std::ostream* os) { *os << CaseName(c); }

class FormatTableTest : public ::testing::TestWithParam<FormatCase> {};

// The colour field of the chart: red rises to the right, green to the left, blue downwards,
// so a channel out of place or a line out of order shows. 23 lines take three calls of 10.
Window PageWindow(std::uint32_t width) { return Window{100, 40, 620, width, 23}; }

TEST_P(FormatTableTest, DeliversTheChartAsRendered) {
    const FormatCase& c = GetParam();
    const Window window = PageWindow(c.width);
    const DeliveredPage page = ScanThroughExports({c.profile, c.format, c.layout, window, nullptr});

    // The scanner's window is aligned to up to 16 pixels; a wider rendering covers it.
    Window rendered = window;
    rendered.width = (window.width + 15) / 16 * 16;
    const ChartSamples samples = RenderChart(c.profile, rendered, ScannerRendering(c.format));
    ASSERT_EQ(samples.width, rendered.width);
    EXPECT_TRUE(PageMatches(page, samples, c.format, c.layout, window.width));
}

INSTANTIATE_TEST_SUITE_P(EnginesFormatsLayouts, FormatTableTest, ::testing::ValuesIn(AllCases()),
                         [](const auto& info) { return CaseName(info.param); });

// Formats with another depth than the scanner's 8-bit samples: the delivered values, read back
// to 8 bits, lie within one step of their depth from the 8-bit scan of the same window.
struct DepthCase {
    std::string profile;
    Format format;
};

void PrintTo(const DepthCase& c, std::ostream* os) { *os << CaseName({c.profile, c.format, 1, 0}); }

struct DeliveredSample {
    std::uint32_t value;
    std::uint32_t bits;
};

// Channel c (0 red, 1 green, 2 blue; grey has only 0) of pixel x of a layout-1 line.
DeliveredSample ReadBack(const std::vector<std::uint8_t>& line, const Format& format, std::uint32_t x,
                         std::uint32_t c) {
    const auto le16 = [&](std::size_t at) { return std::uint32_t{line[at]} | (std::uint32_t{line[at + 1]} << 8); };
    switch (format.pixelType) {
        case 6: {
            const std::uint32_t twelve = (std::uint32_t{line[2 * x]} << 8) | line[2 * x + 1];
            return {(twelve >> (4 * c)) & 0x0F, 4};  // blue, green, red from the top
        }
        case 7: return format.reduceDepth ? DeliveredSample{line[3 * x + c], 8} : DeliveredSample{le16(6 * x + 2 * c), 16};
        case 8: return format.reduceDepth ? DeliveredSample{line[x], 8} : DeliveredSample{le16(2 * x), 16};
        default: return {0, 0};
    }
}

class DepthTest : public ::testing::TestWithParam<DepthCase> {};

TEST_P(DepthTest, WithinTheQuantisationOfTheEightBitScan) {
    const DepthCase& c = GetParam();
    const Window window = PageWindow(64);
    const DeliveredPage page = ScanThroughExports({c.profile, c.format, 1, window, nullptr});
    const bool colour = c.format.pixelType != 8;
    const ChartSamples eightBit = RenderChart(c.profile, window, ScannerRendering(Format{colour ? 5u : 2u, false}));
    ASSERT_TRUE(page.complete);
    ASSERT_EQ(page.lines.size(), window.height);
    for (std::uint32_t y = 0; y < window.height; ++y) {
        for (std::uint32_t x = 0; x < window.width; ++x) {
            for (std::uint32_t channel = 0; channel < (colour ? 3u : 1u); ++channel) {
                const DeliveredSample d = ReadBack(page.lines[y], c.format, x, channel);
                // In 8-bit terms a deep value is itself, a shallow one the middle of its step.
                const double step = d.bits >= 8 ? 1.0 : double(1u << (8 - d.bits));
                const double centre =
                    d.bits >= 8 ? d.value / double(1u << (d.bits - 8)) : d.value * step + step / 2;
                const double sample = eightBit.At(x, y, channel);
                ASSERT_LE(std::abs(sample - centre), step) << "line " << y << " pixel " << x << " channel " << channel;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Engines, DepthTest,
    ::testing::Values(DepthCase{"esc-b8", {6, false}}, DepthCase{"esc-b8", {7, false}}, DepthCase{"esc-b8", {7, true}},
                      DepthCase{"esc-b8", {8, false}}, DepthCase{"esc-b8", {8, true}}, DepthCase{"fs-b8", {6, false}},
                      DepthCase{"fs-b8", {7, false}}, DepthCase{"fs-b8", {7, true}}, DepthCase{"fs-b8", {8, false}},
                      DepthCase{"fs-b8", {8, true}}),
    [](const auto& info) { return CaseName({info.param.profile, info.param.format, 1, 64}); });

}  // namespace
}  // namespace tarnwick::e2e
