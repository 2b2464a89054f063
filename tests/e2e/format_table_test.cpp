// Every pixel type each engine delivers, in every layout, scanned through the exports from the
// simulated scanner and compared byte for byte with the chart the scanner renders.
#include <gtest/gtest.h>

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

// Pixel types 1 and 3 deliver no image; the FS engine refuses them and type 4.
const std::vector<Format> kEscFormats = {{0, false}, {2, false}, {2, true}, {4, false}, {5, false},
                                         {6, false}, {7, false}, {7, true}, {8, false}, {8, true}};
const std::vector<Format> kFsFormats = {{0, false}, {2, false}, {2, true}, {5, false}, {6, false},
                                        {7, false}, {7, true},  {8, false}, {8, true}};
// Layouts: 1 top-down in the scanner's order, 2 bottom-up swapped, 3 top-down swapped, 4
// bottom-up swapped with an unrounded line on the FS engine.
const std::vector<std::uint32_t> kLayouts = {1, 2, 3, 4};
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
    for (const Format& format : {Format{0, false}, Format{2, false}, Format{5, false}, Format{7, false}}) {
        cases.push_back({"esc-b3", format, 2, 61});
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

}  // namespace
}  // namespace tarnwick::e2e
