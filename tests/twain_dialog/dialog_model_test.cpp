// The scan dialog's model: the area kept inside the scanner's, the preview's frame, and the
// settings the dialog's choices make.
#include <gtest/gtest.h>

#include "dialog_model.h"

namespace tarnwick::twain_dialog {
namespace {

using source::ScanMode;

// Tests pure calculations on hand-built values, so neither a window nor a scanner is needed.
// FeederScanner supplies the catalogue for the tests of whole areas, choices and preview
// resolution, while the fitting and frame tests pass their own rectangles. The choices are checked
// in both directions: ChoicesOf turns stored settings into what the dialog shows, and SettingsOf
// puts the choices back on top of a base. Rectangles are compared field by field with a tolerance,
// because millimetres worked out from inches or pixels are rarely exact as doubles.
void ExpectArea(const AreaMm& actual, const AreaMm& expected, double tolerance = 1e-9) {
    EXPECT_NEAR(actual.left, expected.left, tolerance);
    EXPECT_NEAR(actual.top, expected.top, tolerance);
    EXPECT_NEAR(actual.width, expected.width, tolerance);
    EXPECT_NEAR(actual.height, expected.height, tolerance);
}

// A scanner with an A4-like flatbed (8.5 x 11.7 in) and a feeder (8.5 x 14 in).
SettingsCatalogue FeederScanner() {
    SettingsCatalogue catalogue;
    catalogue.lowResolution = 50;
    catalogue.highResolution = 1200;
    catalogue.sources = {ScanSource::Flatbed, ScanSource::Adf};
    // Areas are in hundredths of an inch: 850 is 8.5 in or 215.9 mm, and 1170 is 11.7 in or 297.18
    // mm.
    catalogue.flatbedArea = {850, 1170};
    // The feeder's area, which WholeArea gives for Adf: 1400 is 14 in or 355.6 mm.
    catalogue.optionArea = {850, 1400};
    return catalogue;
}

TEST(DialogModel, WholeAreaIsTheSourcesAreaInMillimetres) {
    const SettingsCatalogue catalogue = FeederScanner();
    ExpectArea(WholeArea(catalogue, ScanSource::Flatbed), {0, 0, 215.9, 297.18}, 1e-6);
    ExpectArea(WholeArea(catalogue, ScanSource::Adf), {0, 0, 215.9, 355.6}, 1e-6);
}

struct FitCase {
    // Becomes the end of the test's name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    AreaMm asked;
    AreaMm fitted;
};

class FitIntoAreaTest : public testing::TestWithParam<FitCase> {};

TEST_P(FitIntoAreaTest, KeepsTheAreaInsideTheWhole) {
    const AreaMm whole{0, 0, 200, 300};
    ExpectArea(FitIntoArea(GetParam().asked, whole), GetParam().fitted);
}

// The origin is settled first and at least 1 mm is left after it, then the size is cut to what
// remains. With a width of 200, a left of 250 becomes 199 and the width of 10 becomes 1. A
// negative origin moves the area without shrinking it: -5 becomes 0 and the width stays 30.
INSTANTIATE_TEST_SUITE_P(
    Cases, FitIntoAreaTest,
    testing::Values(FitCase{"inside", {10, 20, 30, 40}, {10, 20, 30, 40}},
                    FitCase{"whole", {0, 0, 200, 300}, {0, 0, 200, 300}},
                    FitCase{"past_the_right_and_bottom_edges", {150, 250, 100, 100}, {150, 250, 50, 50}},
                    FitCase{"negative_origin", {-5, -1, 30, 40}, {0, 0, 30, 40}},
                    FitCase{"starting_past_the_edges", {250, 400, 10, 10}, {199, 299, 1, 1}},
                    FitCase{"no_width_or_height", {10, 10, 0, -3}, {10, 10, 1, 1}}),
    [](const testing::TestParamInfo<FitCase>& info) { return info.param.name; });

TEST(PreviewFrame, FitsThePageKeepingItsProportions) {
    // A page twice as wide as high fills the width of a square frame.
    const PreviewFrame wide({0, 0, 200, 100}, 100, 100);
    EXPECT_EQ(wide.PageWidth(), 100);
    EXPECT_EQ(wide.PageHeight(), 50);
    // The smaller of the two scales counts: 120 / 100 is 1.2 and 150 / 300 is 0.5, so the page is
    // 50 x 150 pixels.
    const PreviewFrame tall({0, 0, 100, 300}, 120, 150);
    EXPECT_EQ(tall.PageWidth(), 50);
    EXPECT_EQ(tall.PageHeight(), 150);
}

TEST(PreviewFrame, DraggingGivesTheAreaBetweenThePointsCutAtThePage) {
    const PreviewFrame frame({0, 0, 200, 100}, 100, 100);  // 0.5 pixel per mm
    // At 0.5 pixel per mm, (10, 5) is (20, 10) mm and (60, 30) is (120, 60) mm, which leaves 100 x
    // 50 mm between them.
    ExpectArea(frame.AreaBetween(10, 5, 60, 30), {20, 10, 100, 50});
    ExpectArea(frame.AreaBetween(60, 30, 10, 5), {20, 10, 100, 50});  // dragged up and to the left
    // Below the page (the frame's grey part) and outside the control: up to the page's edge.
    ExpectArea(frame.AreaBetween(50, 25, 120, 99), {100, 50, 100, 50});
    ExpectArea(frame.AreaBetween(-20, -20, 500, 500), {0, 0, 200, 100});
}

TEST(PreviewFrame, AnAreaIsDrawnWhereDraggingGivesIt) {
    const PreviewFrame frame({0, 0, 215.9, 297.18}, 150, 300);
    const AreaMm area{20, 40, 100, 120};
    const PreviewFrame::Pixels pixels = frame.PixelsOf(area);
    // The width limits the scale here: 150 pixels for 215.9 mm, about 1.44 mm a pixel. Going
    // through whole pixels can move an edge by a part of that, so the tolerance is just over one
    // pixel.
    ExpectArea(frame.AreaBetween(pixels.left, pixels.top, pixels.right, pixels.bottom), area, 1.5);
    const PreviewFrame::Pixels whole = frame.PixelsOf({0, 0, 215.9, 297.18});
    EXPECT_EQ(whole.right, frame.PageWidth());
    EXPECT_EQ(whole.bottom, frame.PageHeight());
}

TEST(PreviewFrame, AnEmptyFrameOrPageHoldsNoPage) {
    const PreviewFrame noFrame({0, 0, 200, 100}, 0, 0);
    EXPECT_EQ(noFrame.PageWidth(), 0);
    const PreviewFrame noPage({0, 0, 0, 0}, 100, 100);
    EXPECT_EQ(noPage.PageHeight(), 0);
    // A page without a size gives no scale to divide by, yet the result must still be a usable
    // area: the 1 mm minimum at the origin.
    ExpectArea(noPage.AreaBetween(0, 0, 50, 50), {0, 0, 1, 1});
}

TEST(DialogChoices, DefaultsShowTheWholeFlatbed) {
    const SettingsCatalogue catalogue = FeederScanner();
    const DialogChoices choices = ChoicesOf(catalogue, catalogue.Defaults());
    EXPECT_EQ(choices.mode, catalogue.Defaults().mode);
    EXPECT_EQ(choices.resolution, catalogue.Defaults().resolution);
    EXPECT_EQ(choices.source, ScanSource::Flatbed);
    ExpectArea(choices.area, WholeArea(catalogue, ScanSource::Flatbed));
    EXPECT_EQ(choices.brightnessStep, 0);
}

TEST(DialogChoices, StoredSettingsAreShownAsTheyWillBeScanned) {
    const SettingsCatalogue catalogue = FeederScanner();
    ScanSettings settings;
    settings.mode = ScanMode::Gray16;
    // Above the catalogue's highest resolution, so 1200 is shown.
    settings.resolution = 4800;
    settings.source = ScanSource::Adf;
    settings.area.left = 100;
    settings.area.top = 300;  // no height: to the feeder's bottom edge
    settings.area.width = 200;
    settings.brightness = -700;
    const DialogChoices choices = ChoicesOf(catalogue, settings);
    EXPECT_EQ(choices.mode, ScanMode::Gray16);
    EXPECT_EQ(choices.resolution, 1200u);
    EXPECT_EQ(choices.source, ScanSource::Adf);
    // 100 + 200 would pass the feeder's 215.9 mm, so the width is cut to 115.9. The missing height
    // becomes 355.6 - 300 = 55.6.
    ExpectArea(choices.area, {100, 300, 115.9, 55.6}, 1e-6);
    EXPECT_EQ(choices.brightnessStep, -2);  // as the scanner takes it: truncated steps of 333

    settings.source = ScanSource::Transparency;  // not on this scanner
    EXPECT_EQ(ChoicesOf(catalogue, settings).source, ScanSource::Flatbed);
}

TEST(DialogChoices, SettingsTakeTheChoicesAndKeepTheRest) {
    const SettingsCatalogue catalogue = FeederScanner();
    ScanSettings base = catalogue.Defaults();
    // Gamma and sharpness are not among the choices set below, so these values can reach the
    // result only from the base.
    base.gammaX100 = 180;
    base.sharpness = 500;
    DialogChoices choices;
    choices.mode = ScanMode::Lineart;
    choices.resolution = 600;
    choices.source = ScanSource::Adf;
    choices.area = {10, 20, 100, 400};  // taller than the feeder's page
    choices.brightnessStep = 2;
    const ScanSettings settings = SettingsOf(catalogue, choices, base);
    EXPECT_EQ(settings.mode, ScanMode::Lineart);
    EXPECT_EQ(settings.resolution, 600);
    EXPECT_EQ(settings.source, ScanSource::Adf);
    EXPECT_EQ(settings.area.left, 10);
    EXPECT_EQ(settings.area.top, 20);
    EXPECT_EQ(settings.area.width, 100);
    // The area's fields are optional, so the height must be known to be there before it is read.
    ASSERT_TRUE(settings.area.height);
    // 400 mm from a top of 20 is cut at the feeder's edge: 355.6 - 20 = 335.6.
    EXPECT_NEAR(*settings.area.height, 335.6, 1e-6);
    EXPECT_EQ(settings.brightness, 666);
    EXPECT_EQ(settings.gammaX100, 180);
    EXPECT_EQ(settings.sharpness, 500);
}

TEST(DialogChoices, SettingsStayInTheScannersRanges) {
    const SettingsCatalogue catalogue = FeederScanner();
    DialogChoices choices = ChoicesOf(catalogue, catalogue.Defaults());
    struct Case {
        std::uint32_t resolution;
        std::int32_t step;
        std::uint16_t resolutionGiven;
        std::int32_t brightnessGiven;
    };
    // Steps are held to -3..3 before they become values of 333 each, so -9 gives -999 and not
    // -2997. The last case lies within both ranges and keeps its resolution and step.
    for (const Case c : {Case{10, -9, 50, -999}, Case{9600, 9, 1200, 999}, Case{75, -3, 75, -999}}) {
        choices.resolution = c.resolution;
        choices.brightnessStep = c.step;
        const ScanSettings settings = SettingsOf(catalogue, choices, catalogue.Defaults());
        EXPECT_EQ(settings.resolution, c.resolutionGiven) << c.resolution;
        EXPECT_EQ(settings.brightness, c.brightnessGiven) << c.step;
    }
    // A source the catalogue lacks falls back to the flatbed in this direction too, as it does in
    // ChoicesOf.
    choices.source = ScanSource::Transparency;
    EXPECT_EQ(SettingsOf(catalogue, choices, catalogue.Defaults()).source, ScanSource::Flatbed);
}

TEST(DialogChoices, PreviewAtSeventyFiveDpiOrTheNearestTheScannerTakes) {
    SettingsCatalogue catalogue = FeederScanner();
    EXPECT_EQ(PreviewResolution(catalogue), 75);
    catalogue.lowResolution = 100;
    // 75 is now below the range, so the lowest resolution takes its place.
    EXPECT_EQ(PreviewResolution(catalogue), 100);
    EXPECT_TRUE(CanPreview(ScanSource::Flatbed));
    EXPECT_TRUE(CanPreview(ScanSource::Transparency));
    // A preview from the feeder would use up the sheet meant for the scan.
    EXPECT_FALSE(CanPreview(ScanSource::Adf));
}

}  // namespace
}  // namespace tarnwick::twain_dialog
