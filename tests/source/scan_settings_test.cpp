// The caller's part of the ScannerRecord as the caller layer fills it. (Packed fields are compared as
// copies: a reference to one could be misaligned.)
#include <gtest/gtest.h>

#include "scan_settings.h"

namespace tarnwick::source {
namespace {

// Checks how ApplyScanSettings carries a ScanSettings and a ScanWindow into a ScannerRecord, and
// which area SourceArea picks for a source. Each test starts from a zeroed record, so a value read
// back comes from the test's own setup or from the call. The table test varies just the mode,
// while the others use the default mode.
struct ModeCase {
    ScanMode mode;
    std::uint32_t pixelType;
};

class ModeToPixelType : public ::testing::TestWithParam<ModeCase> {};

TEST_P(ModeToPixelType, FullDepthDelivery) {
    ScannerRecord record{};
    // Set to 1 first so that the check for 0 below proves the call clears the field; in a zeroed
    // record it would pass even if nothing were written.
    record.reduceDepth = 1;
    ScanSettings settings;
    settings.mode = GetParam().mode;
    ApplyScanSettings(settings, ScanWindow{}, record);
    EXPECT_EQ(+record.pixelType, GetParam().pixelType);
    EXPECT_EQ(+record.reduceDepth, 0u) << "16-bit modes must not be reduced to 8 bits";
}

INSTANTIATE_TEST_SUITE_P(Table, ModeToPixelType,
                         ::testing::Values(ModeCase{ScanMode::Lineart, 0}, ModeCase{ScanMode::Gray, 2},
                                           ModeCase{ScanMode::Color, 5}, ModeCase{ScanMode::Gray16, 8},
                                           ModeCase{ScanMode::Color48, 7}));

TEST(ScanSettings, WindowGoesInBothUnitsAndOptionsAsGiven) {
    ScannerRecord record{};
    ScanSettings settings;
    settings.resolution = 600;
    settings.source = ScanSource::Adf;
    settings.gammaX100 = 280;
    settings.brightness = -1000;
    settings.sharpness = 999;
    settings.mirror = true;
    // Pixels come first, then the origin in hundredths of an inch: at 600 dpi, 12 pixels are 2
    // hundredths and 34 are 5.67, given here as 6. The differing numbers show up a mix-up of the
    // two units.
    const ScanWindow window{12, 34, 560, 780, 2, 6};
    ApplyScanSettings(settings, window, record);
    EXPECT_EQ(+record.resolution, 600);
    EXPECT_EQ(+record.zoomPercent, 100);
    EXPECT_EQ(+record.areaSelect, 1);
    EXPECT_EQ(+record.imageLeft, 12u);
    EXPECT_EQ(+record.imageTop, 34u);
    EXPECT_EQ(+record.imageWidth, 560u);
    EXPECT_EQ(+record.imageHeight, 780u);
    EXPECT_EQ(+record.areaLeft, 2u);
    EXPECT_EQ(+record.areaTop, 6u);
    EXPECT_EQ(+record.gammaX100, 280);
    EXPECT_EQ(+record.brightness, -1000);
    EXPECT_EQ(+record.sharpness, 999);
    EXPECT_EQ(+record.mirror, 1u);
    EXPECT_EQ(+record.threshold, -1) << "no --threshold: the scanner's own";
}

TEST(ScanSettings, ThresholdIsStoredWhenGiven) {
    ScannerRecord record{};
    ScanSettings settings;
    settings.threshold = 200;
    ApplyScanSettings(settings, ScanWindow{}, record);
    EXPECT_EQ(+record.threshold, 200);
}

TEST(ScanSettings, OptionUnitSourcesUseTheOptionArea) {
    ScannerRecord record{};
    record.mainWidth = 850;
    record.mainHeight = 1170;
    record.optionWidth = 850;
    // The two areas differ in height alone, so 1170 or 1400 tells which one was picked; the widths
    // could not.
    record.optionHeight = 1400;
    EXPECT_EQ(SourceArea(record, ScanSource::Flatbed).height, 1170u);
    EXPECT_EQ(SourceArea(record, ScanSource::Adf).height, 1400u);
    EXPECT_EQ(SourceArea(record, ScanSource::Transparency).height, 1400u);
}

}  // namespace
}  // namespace tarnwick::source
