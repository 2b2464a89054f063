// Mirrored pages: every line reversed within the window, so the orientation marks change
// sides; a window the scanner cannot scan in full is padded at its end.
#include <gtest/gtest.h>

#include <algorithm>
#include <ostream>
#include <string>

#include "page_compare.h"

namespace tarnwick::e2e {
namespace {

void Mirror(ScannerRecord& record) { record.mirror = 1; }

struct MirrorCase {
    std::string name;
    std::string profile;
    Format format;
    Window window;
};

void PrintTo(const MirrorCase& c, std::ostream* os) { *os << c.name; }

class MirrorTest : public ::testing::TestWithParam<MirrorCase> {};

TEST_P(MirrorTest, ReversesEveryLine) {
    const MirrorCase& c = GetParam();
    const DeliveredPage page = ScanThroughExports({c.profile, c.format, 1, c.window, Mirror});
    const ChartSamples mirrored = RenderChart(c.profile, c.window, ScannerRendering(c.format)).Mirrored();
    EXPECT_TRUE(PageMatches(page, mirrored, c.format, 1, c.window.width));
}

INSTANTIATE_TEST_SUITE_P(
    Engines, MirrorTest,
    ::testing::Values(MirrorCase{"EscGrey", "esc-b8", {TARNWICK_PIXEL_GRAY8, false}, {100, 40, 20, 64, 23}},
                      MirrorCase{"EscGreyOddWidth", "esc-b8", {TARNWICK_PIXEL_GRAY8, false}, {100, 40, 20, 61, 23}},
                      MirrorCase{"EscColour", "esc-b8", {TARNWICK_PIXEL_RGB24, false}, {100, 40, 620, 61, 23}},
                      MirrorCase{"EscGrey16", "esc-b8", {TARNWICK_PIXEL_GRAY16, false}, {100, 40, 20, 61, 23}},
                      MirrorCase{"EscColour48", "esc-b8", {TARNWICK_PIXEL_RGB48, false}, {100, 40, 620, 64, 23}},
                      MirrorCase{"FsGrey", "fs-b8", {TARNWICK_PIXEL_GRAY8, false}, {100, 40, 20, 64, 23}},
                      MirrorCase{"FsGreyOddWidth", "fs-b8", {TARNWICK_PIXEL_GRAY8, false}, {100, 40, 20, 61, 23}},
                      MirrorCase{"FsColour", "fs-b8", {TARNWICK_PIXEL_RGB24, false}, {100, 40, 620, 61, 23}},
                      MirrorCase{"FsGrey16", "fs-b8", {TARNWICK_PIXEL_GRAY16, false}, {100, 40, 20, 61, 23}},
                      MirrorCase{"FsGrey16Reduced", "fs-b8", {TARNWICK_PIXEL_GRAY16, true}, {100, 40, 20, 61, 23}}),
    [](const auto& info) { return info.param.name; });

// A mirrored window at an edge of the area: the scanner's aligned window cannot reach past
// the left edge, and nothing lies past the right one. The caller gets the part of the window
// on the area, mirrored, as far as the scanner could take it, then its last pixel repeated.
struct EdgeCase {
    std::string name;
    std::string profile;
    std::uint32_t left;
};

void PrintTo(const EdgeCase& c, std::ostream* os) { *os << c.name; }

class MirrorAtAreaEdgeTest : public ::testing::TestWithParam<EdgeCase> {};

constexpr std::uint32_t kAreaWidth = 850;  // the simulator's 8.5 in flatbed at 100 dpi

TEST_P(MirrorAtAreaEdgeTest, PadsWhatTheScannerCannotReach) {
    const EdgeCase& c = GetParam();
    const Format grey{TARNWICK_PIXEL_GRAY8, false};
    const Window window{100, c.left, 20, 61, 23};
    const DeliveredPage page = ScanThroughExports({c.profile, grey, 1, window, Mirror});
    Window onArea = window;
    onArea.width = std::min(window.width, kAreaWidth - window.left);
    const ChartSamples mirrored = RenderChart(c.profile, onArea, ScannerRendering(grey)).Mirrored();
    // Columns delivered as scanned: at most one alignment unit (16 pixels) is left out.
    std::uint32_t scanned = 0;
    for (; scanned < onArea.width && page.lines.size() == window.height; ++scanned) {
        bool sameColumn = true;
        for (std::uint32_t y = 0; y < window.height; ++y) sameColumn &= page.lines[y][scanned] == mirrored.At(scanned, y);
        if (!sameColumn) break;
    }
    ASSERT_GE(scanned + 16, onArea.width);
    ASSERT_GT(scanned, 0u);
    EXPECT_TRUE(PageMatches(page, window.height, [&](std::uint32_t y) {
        std::vector<std::uint8_t> line = ExpectedLine(mirrored, y, grey, 1, scanned);
        line.resize(window.width, line.back());
        return line;
    }));
}

INSTANTIATE_TEST_SUITE_P(Engines, MirrorAtAreaEdgeTest,
                         ::testing::Values(EdgeCase{"EscLeft", "esc-b8", 0}, EdgeCase{"EscRight", "esc-b8", 800},
                                           EdgeCase{"FsLeft", "fs-b8", 0}, EdgeCase{"FsRight", "fs-b8", 800}),
                         [](const auto& info) { return info.param.name; });

// The orientation marks: the black square at the top-left corner of the chart lies at the
// right of a mirrored line.
class OrientationMarkTest : public ::testing::TestWithParam<std::string> {};

TEST_P(OrientationMarkTest, SquareChangesSides) {
    const Format grey{TARNWICK_PIXEL_GRAY8, false};
    const Window window{50, 0, 20, 416, 10};  // rows 0.4-0.6 in, 8.32 in across
    constexpr std::uint32_t kInSquare = 25;    // 0.5 in
    constexpr std::uint8_t kDark = 64;
    const DeliveredPage plain = ScanThroughExports({GetParam(), grey, 1, window, nullptr});
    const DeliveredPage mirrored = ScanThroughExports({GetParam(), grey, 1, window, Mirror});
    ASSERT_EQ(plain.lines.size(), window.height);
    ASSERT_EQ(mirrored.lines.size(), window.height);
    for (std::uint32_t y = 0; y < window.height; ++y) {
        EXPECT_LT(plain.lines[y][kInSquare], kDark) << "line " << y;
        EXPECT_GT(plain.lines[y][window.width - 1 - kInSquare], kDark) << "line " << y;
        EXPECT_LT(mirrored.lines[y][window.width - 1 - kInSquare], kDark) << "line " << y;
        EXPECT_GT(mirrored.lines[y][kInSquare], kDark) << "line " << y;
    }
}

INSTANTIATE_TEST_SUITE_P(Engines, OrientationMarkTest, ::testing::Values("esc-b8", "fs-b8"),
                         [](const auto& info) { return info.param.substr(0, info.param.find('-')); });

}  // namespace
}  // namespace tarnwick::e2e
