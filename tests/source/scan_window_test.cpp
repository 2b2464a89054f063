// The window in the units each engine reads, fitted into the scanner's area.
#include <gtest/gtest.h>

#include "scan_window.h"

namespace tarnwick::source {
namespace {

constexpr AreaSize kA4Flatbed{850, 1170};  // 1/100 inch

struct WindowCase {
    const char* name;
    AreaRequest request;
    std::uint16_t dpi;
    ScanWindow expected;
};

class WindowFitting : public ::testing::TestWithParam<WindowCase> {};

TEST_P(WindowFitting, GivesPixelsAndHundredths) {
    ScanWindow window;
    std::string error;
    ASSERT_TRUE(ComputeScanWindow(GetParam().request, kA4Flatbed, GetParam().dpi, window, error)) << error;
    const ScanWindow& e = GetParam().expected;
    EXPECT_EQ(window.leftPixels, e.leftPixels);
    EXPECT_EQ(window.topPixels, e.topPixels);
    EXPECT_EQ(window.widthPixels, e.widthPixels);
    EXPECT_EQ(window.heightPixels, e.heightPixels);
    EXPECT_EQ(window.left, e.left);
    EXPECT_EQ(window.top, e.top);
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowFitting,
    ::testing::Values(
        // The whole area: 8.5 x 11.7 in.
        WindowCase{"WholeAreaAt300", {}, 300, {0, 0, 2550, 3510, 0, 0}},
        WindowCase{"WholeAreaAt600", {}, 600, {0, 0, 5100, 7020, 0, 0}},
        // One inch in from the top-left, two inches square.
        WindowCase{"InchSquare", {25.4, 25.4, 50.8, 50.8}, 300, {300, 300, 600, 600, 100, 100}},
        // A width past the right edge is cut there.
        WindowCase{"CutAtRightEdge", {200.0, std::nullopt, 100.0, 10.0}, 100, {787, 0, 63, 39, 787, 0}},
        // Only a left edge: to the area's edges.
        WindowCase{"LeftEdgeOnly", {107.95, std::nullopt, std::nullopt, std::nullopt}, 200, {850, 0, 850, 2340, 425, 0}},
        // The origin in hundredths never lies past the pixel start (3308 at 300 dpi is 11.0267 in):
        // 11.03 in would put the window's last rows past the area's edge.
        WindowCase{"OriginNotPastThePixelStart", {180.5, 280.1, std::nullopt, std::nullopt}, 300,
                   {2132, 3308, 418, 202, 710, 1102}}),
    [](const ::testing::TestParamInfo<WindowCase>& info) { return std::string(info.param.name); });

struct RefusedWindowCase {
    const char* name;
    AreaRequest request;
    std::uint16_t dpi;
    const char* message;
};

class WindowRefusal : public ::testing::TestWithParam<RefusedWindowCase> {};

TEST_P(WindowRefusal, SaysWhy) {
    ScanWindow window;
    std::string error;
    ASSERT_FALSE(ComputeScanWindow(GetParam().request, kA4Flatbed, GetParam().dpi, window, error));
    EXPECT_NE(error.find(GetParam().message), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(
    Table, WindowRefusal,
    ::testing::Values(RefusedWindowCase{"LeftOutside", {216.0, {}, {}, {}}, 300, "outside the scanner's 215.9 mm"},
                      RefusedWindowCase{"TopOutside", {{}, 400.0, {}, {}}, 300, "from the top edge"},
                      RefusedWindowCase{"NarrowerThanAPixel", {{}, {}, 0.05, {}}, 100, "width is less than one pixel"},
                      RefusedWindowCase{"LowerThanAPixel", {{}, {}, {}, 0.05}, 100, "height is less than one pixel"}),
    [](const ::testing::TestParamInfo<RefusedWindowCase>& info) { return std::string(info.param.name); });

struct NarrowCase {
    const char* name;
    EdgeRule rule;
    std::uint16_t dpi;
    ScanWindow window;
    std::uint32_t dropped;
    ScanWindow expected;
};

class NarrowWindowAtEdge : public ::testing::TestWithParam<NarrowCase> {};

// The A4 flatbed is 850 pixels wide at 100 dpi and 2550 at 300 dpi. The FS engine reads the
// origin in hundredths: at 300 dpi the hundredths land the origin on a multiple of 3 pixels.
TEST_P(NarrowWindowAtEdge, IsScannedFromFarEnoughToTheEdge) {
    ScanWindow window = GetParam().window;
    EXPECT_EQ(WidenNarrowWindowAtEdge(window, kA4Flatbed, GetParam().dpi, GetParam().rule), GetParam().dropped);
    const ScanWindow& e = GetParam().expected;
    EXPECT_EQ(window.leftPixels, e.leftPixels);
    EXPECT_EQ(window.widthPixels, e.widthPixels);
    EXPECT_EQ(window.left, e.left);
    EXPECT_EQ(window.topPixels, e.topPixels);
    EXPECT_EQ(window.heightPixels, e.heightPixels);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NarrowWindowAtEdge,
    ::testing::Values(
        NarrowCase{"EscSevenToTheEdge", EscEdgeRule(), 100, {843, 5, 7, 39, 843, 5}, 1, {842, 5, 8, 39, 842, 5}},
        NarrowCase{"EscOneShortOfTheEdge", EscEdgeRule(), 100, {845, 0, 1, 9, 845, 0}, 3, {842, 0, 8, 9, 842, 0}},
        NarrowCase{"EscLastPixel", EscEdgeRule(), 100, {849, 0, 1, 9, 849, 0}, 7, {842, 0, 8, 9, 842, 0}},
        NarrowCase{"EscEightFromTheEdgeStays", EscEdgeRule(), 100, {842, 0, 8, 9, 842, 0}, 0, {842, 0, 8, 9, 842, 0}},
        NarrowCase{"EscWideStays", EscEdgeRule(), 100, {0, 0, 850, 9, 0, 0}, 0, {0, 0, 850, 9, 0, 0}},
        NarrowCase{"FsPackedSevenToTheEdge", FsEdgeRule(true), 100, {843, 5, 7, 39, 843, 5}, 9, {834, 5, 16, 39, 834, 5}},
        NarrowCase{"FsPackedSixteenFromTheEdgeStays", FsEdgeRule(true), 100, {834, 0, 16, 9, 834, 0}, 0,
                   {834, 0, 16, 9, 834, 0}},
        NarrowCase{"FsBytesLastPixel", FsEdgeRule(false), 100, {849, 0, 1, 9, 849, 0}, 1, {848, 0, 2, 9, 848, 0}},
        NarrowCase{"FsBytesTwoFromTheEdgeStay", FsEdgeRule(false), 100, {848, 0, 2, 9, 848, 0}, 0,
                   {848, 0, 2, 9, 848, 0}},
        // Origin 2545 asked: the hundredths 848 give the engine 2544; the moved origin 2534 becomes
        // 844 hundredths, which the engine reads as 2532.
        NarrowCase{"FsPackedAt300Dpi", FsEdgeRule(true), 300, {2545, 0, 5, 9, 848, 0}, 12, {2532, 0, 18, 9, 844, 0}}),
    [](const ::testing::TestParamInfo<NarrowCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::source
