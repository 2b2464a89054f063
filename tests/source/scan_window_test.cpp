// The window in the units each engine reads, fitted into the scanner's area.
#include <gtest/gtest.h>

#include "scan_window.h"

namespace tarnwick::source {
namespace {

constexpr AreaSize kA4Flatbed{850, 1170};  // 1/100 inch

void ExpectWindow(const ScanWindow& window, const ScanWindow& expected) {
    EXPECT_EQ(window.leftPixels, expected.leftPixels);
    EXPECT_EQ(window.topPixels, expected.topPixels);
    EXPECT_EQ(window.widthPixels, expected.widthPixels);
    EXPECT_EQ(window.heightPixels, expected.heightPixels);
    EXPECT_EQ(window.left, expected.left);
    EXPECT_EQ(window.top, expected.top);
}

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
    ExpectWindow(window, GetParam().expected);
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
        // Pixel 5 at 72 dpi is 6.94 hundredths: 7, which the engine rounds to pixel 5 (6 gives 4).
        WindowCase{"OriginTheEngineStartsOnAt72Dpi", {1.7639, 1.7639, std::nullopt, std::nullopt}, 72,
                   {5, 5, 607, 837, 7, 7}},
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

struct PlacementCase {
    const char* name;
    WindowRule rule;
    std::uint16_t dpi;
    ScanWindow window;
    LineFit fit;
    ScanWindow expected;
};

class EnginePlacement : public ::testing::TestWithParam<PlacementCase> {};

// The A4 flatbed is 850 pixels wide at 100 dpi, 637 at 75 and 2550 at 300. The FS engine reads
// the origin in hundredths and rounds it to the nearest pixel: at 300 dpi it starts on a
// multiple of 3 pixels.
TEST_P(EnginePlacement, ScansEveryPixelAskedFor) {
    ScanWindow window = GetParam().window;
    const LineFit fit = PlaceWindowForEngine(window, kA4Flatbed, GetParam().dpi, GetParam().rule);
    EXPECT_EQ(fit.droppedPixels, GetParam().fit.droppedPixels);
    EXPECT_EQ(fit.repeatedPixels, GetParam().fit.repeatedPixels);
    ExpectWindow(window, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, EnginePlacement,
    ::testing::Values(
        PlacementCase{"EscSevenToTheEdge", EscWindowRule(), 100, {843, 5, 7, 39, 843, 5}, {1, 0}, {842, 5, 8, 39, 842, 5}},
        PlacementCase{"EscOneShortOfTheEdge", EscWindowRule(), 100, {845, 0, 1, 9, 845, 0}, {3, 0}, {842, 0, 4, 9, 842, 0}},
        PlacementCase{"EscLastPixel", EscWindowRule(), 100, {849, 0, 1, 9, 849, 0}, {7, 0}, {842, 0, 8, 9, 842, 0}},
        PlacementCase{"EscEightFromTheEdgeStays", EscWindowRule(), 100, {842, 0, 8, 9, 842, 0}, {0, 0},
                      {842, 0, 8, 9, 842, 0}},
        // Eleven pixels to the edge: 16 scanned from 839 would pass it, 16 from 834 end on it.
        PlacementCase{"EscElevenToTheEdge", EscWindowRule(), 100, {839, 0, 11, 9, 839, 0}, {5, 0}, {834, 0, 16, 9, 834, 0}},
        // Ending 2 pixels short of the edge: 16 scanned from 836 would pass it, from 834 end on it.
        PlacementCase{"EscShortOfTheEdge", EscWindowRule(), 100, {836, 0, 12, 9, 836, 0}, {2, 0}, {834, 0, 14, 9, 834, 0}},
        PlacementCase{"EscInsideStays", EscWindowRule(), 100, {100, 0, 61, 9, 100, 0}, {0, 0}, {100, 0, 61, 9, 100, 0}},
        // The whole width, 2 pixels more than a multiple of 8: nothing reaches the last two.
        PlacementCase{"EscWholeWidth", EscWindowRule(), 100, {0, 0, 850, 9, 0, 0}, {0, 2}, {0, 0, 848, 9, 0, 0}},
        // From pixel 1 the rest of the area is 849 pixels; 848 of them from pixel 1 on.
        PlacementCase{"EscNearlyTheWholeWidth", EscWindowRule(), 100, {1, 0, 849, 9, 1, 0}, {0, 1}, {1, 0, 848, 9, 1, 0}},
        PlacementCase{"EscFromTwoToTheEdge", EscWindowRule(), 100, {2, 0, 848, 9, 2, 0}, {0, 0}, {2, 0, 848, 9, 2, 0}},
        PlacementCase{"FsPackedSevenToTheEdge", FsWindowRule(1), 100, {843, 5, 7, 39, 843, 5}, {9, 0},
                      {834, 5, 16, 39, 834, 5}},
        // Two bytes a sample: the same step as packed samples.
        PlacementCase{"FsDeepSevenToTheEdge", FsWindowRule(16), 100, {843, 5, 7, 39, 843, 5}, {9, 0},
                      {834, 5, 16, 39, 834, 5}},
        PlacementCase{"FsPackedSixteenFromTheEdgeStays", FsWindowRule(1), 100, {834, 0, 16, 9, 834, 0}, {0, 0},
                      {834, 0, 16, 9, 834, 0}},
        PlacementCase{"FsBytesLastPixel", FsWindowRule(8), 100, {849, 0, 1, 9, 849, 0}, {1, 0}, {848, 0, 2, 9, 848, 0}},
        PlacementCase{"FsBytesTwoFromTheEdgeStay", FsWindowRule(8), 100, {848, 0, 2, 9, 848, 0}, {0, 0},
                      {848, 0, 2, 9, 848, 0}},
        // 31 pixels to the edge at 50 dpi (425 wide): 32 would pass it.
        PlacementCase{"FsPackedThirtyOneToTheEdgeAt50Dpi", FsWindowRule(1), 50, {394, 0, 31, 9, 788, 0}, {1, 0},
                      {393, 0, 32, 9, 786, 0}},
        // The whole width at 75 dpi, 637 pixels: 624 of them in multiples of 16, 13 repeated.
        PlacementCase{"FsPackedWholeWidthAt75Dpi", FsWindowRule(1), 75, {0, 0, 637, 9, 0, 0}, {0, 13},
                      {0, 0, 624, 9, 0, 0}},
        PlacementCase{"FsBytesWholeWidthAt75Dpi", FsWindowRule(8), 75, {0, 0, 637, 9, 0, 0}, {0, 1},
                      {0, 0, 636, 9, 0, 0}},
        // Pixel 2545 at 300 dpi: 848 hundredths start the engine at 2544. A scan that ends on the
        // edge starts 6 pixels past a multiple of 16, and on a multiple of 3: at 2502 (834).
        PlacementCase{"FsPackedAt300Dpi", FsWindowRule(1), 300, {2545, 0, 5, 9, 848, 0}, {43, 0},
                      {2502, 0, 48, 9, 834, 0}},
        // Pixel 101 at 300 dpi: the engine starts at 99 (33 hundredths), two pixels early.
        PlacementCase{"FsOriginBetweenHundredthsAt300Dpi", FsWindowRule(8), 300, {101, 0, 20, 9, 33, 0}, {2, 0},
                      {99, 0, 22, 9, 33, 0}}),
    [](const ::testing::TestParamInfo<PlacementCase>& info) { return std::string(info.param.name); });

struct TopCase {
    const char* name;
    WindowRule rule;
    std::uint16_t dpi;
    ScanWindow window;
    std::uint32_t droppedRows;
    ScanWindow expected;
};

class TopPlacement : public ::testing::TestWithParam<TopCase> {};

TEST_P(TopPlacement, StartsOnARowTheEngineStartsOn) {
    ScanWindow window = GetParam().window;
    EXPECT_EQ(PlaceTopForEngine(window, GetParam().dpi, GetParam().rule), GetParam().droppedRows);
    ExpectWindow(window, GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Table, TopPlacement,
    ::testing::Values(
        // Row 118 at 300 dpi is 39.33 hundredths: 39, which the engine rounds to row 117.
        TopCase{"FsRowBetweenHundredthsAt300Dpi", FsWindowRule(8), 300, {0, 118, 50, 20, 0, 39}, 1,
                {0, 117, 50, 21, 0, 39}},
        TopCase{"FsRowOnAHundredthAt300Dpi", FsWindowRule(1), 300, {0, 117, 50, 20, 0, 39}, 0, {0, 117, 50, 20, 0, 39}},
        TopCase{"FsAt100Dpi", FsWindowRule(1), 100, {0, 118, 50, 20, 0, 118}, 0, {0, 118, 50, 20, 0, 118}},
        // The ESC engine takes the row itself.
        TopCase{"EscAt300Dpi", EscWindowRule(), 300, {0, 118, 50, 20, 0, 39}, 0, {0, 118, 50, 20, 0, 39}}),
    [](const ::testing::TestParamInfo<TopCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::source
