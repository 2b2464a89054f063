// The settings catalogue: what a scanner's record offers, the mode and depth rules every front end
// reads, and the step scale that must map onto the record's scale without loss.
#include <gtest/gtest.h>

#include <optional>
#include <vector>

#include "settings_catalogue.h"

namespace tarnwick::source {
namespace {

// Checks what CatalogueOf derives from a scanner's record, and the rules for depth, steps and
// gamma that need no record. Record builds the input for the first two tests, which read sources,
// areas and defaults from the resulting catalogue. The remaining tests call the rules directly,
// mostly from tables that pair an input with its expected result, where an empty optional means
// the input is refused.
ScannerRecord Record(std::uint32_t optionKind, std::uint16_t low, std::uint16_t high) {
    ScannerRecord record{};
    record.optionKind = optionKind;
    record.lowResolution = low;
    record.highResolution = high;
    record.mainWidth = 850;
    record.mainHeight = 1170;
    record.optionWidth = 850;
    record.optionHeight = 1400;
    return record;
}

struct SourcesCase {
    const char* what;
    std::uint32_t optionKind;
    std::vector<ScanSource> sources;
};

TEST(SettingsCatalogue, OffersTheSourcesTheScannerHasWithTheirAreas) {
    const SourcesCase cases[] = {
        {"no option unit", TARNWICK_OPTION_NONE, {ScanSource::Flatbed}},
        {"feeder", TARNWICK_OPTION_ADF, {ScanSource::Flatbed, ScanSource::Adf}},
        {"transparency unit", TARNWICK_OPTION_TPU, {ScanSource::Flatbed, ScanSource::Transparency}},
    };
    for (const SourcesCase& c : cases) {
        const SettingsCatalogue catalogue = CatalogueOf(Record(c.optionKind, 50, 1200), false, true);
        // Vector equality covers order as well as content: the flatbed has to come first and the
        // option unit second, which the sources[1] lookup below relies on.
        EXPECT_EQ(catalogue.sources, c.sources) << c.what;
        EXPECT_EQ(catalogue.Area(ScanSource::Flatbed).height, 1170u) << c.what;
        for (ScanSource source : c.sources) EXPECT_TRUE(catalogue.Offers(source)) << c.what;
        // A scanner without an option unit offers one source, so there is no second element to
        // read.
        if (c.sources.size() > 1) {
            EXPECT_EQ(catalogue.Area(c.sources[1]).height, 1400u) << c.what;
        }
    }
}

TEST(SettingsCatalogue, DefaultsStartFromTheNearestResolutionTheScannerTakes) {
    struct Case {
        std::uint16_t low, high;  // as the record gives them, possibly swapped
        std::uint16_t resolution;
    };
    // The default is 300 where the range holds it, otherwise the nearer end: 400..800 gives 400
    // and 50..200 gives 200. The last row has its ends swapped, 1200 and 50, and must still give
    // 300.
    for (const Case& c : {Case{50, 1200, 300}, Case{400, 800, 400}, Case{50, 200, 200}, Case{1200, 50, 300}}) {
        const SettingsCatalogue catalogue = CatalogueOf(Record(TARNWICK_OPTION_NONE, c.low, c.high), false, true);
        const ScanSettings defaults = catalogue.Defaults();
        EXPECT_EQ(defaults.resolution, c.resolution) << c.low << ".." << c.high;
        // For the swapped row this holds only if the catalogue puts the two ends in order instead
        // of copying them from the record.
        EXPECT_LE(catalogue.lowResolution, catalogue.highResolution);
        // The whole area of the flatbed: nothing of the window is set.
        EXPECT_EQ(defaults.source, ScanSource::Flatbed);
        EXPECT_FALSE(defaults.area.left || defaults.area.top || defaults.area.width || defaults.area.height);
    }
}

TEST(SettingsCatalogue, DepthGoesWithTheModeAsNamed) {
    struct Case {
        ScanMode mode;
        std::uint32_t depth;
        std::optional<ScanMode> result;
    };
    // A depth of 16 turns Gray into Gray16 and Color into Color48. The reverse is refused: Gray16
    // at 8 gives no mode rather than falling back to Gray, because the mode's name already fixes
    // its depth.
    const Case cases[] = {
        {ScanMode::Lineart, 1, ScanMode::Lineart}, {ScanMode::Lineart, 8, std::nullopt},
        {ScanMode::Gray, 8, ScanMode::Gray},       {ScanMode::Gray, 16, ScanMode::Gray16},
        {ScanMode::Gray, 1, std::nullopt},         {ScanMode::Color, 16, ScanMode::Color48},
        {ScanMode::Gray16, 16, ScanMode::Gray16},  {ScanMode::Gray16, 8, std::nullopt},
        {ScanMode::Color48, 8, std::nullopt},      {ScanMode::Color48, 16, ScanMode::Color48},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(ModeAtDepth(c.mode, c.depth), c.result) << ModeName(c.mode) << " at " << c.depth;
    }
    EXPECT_EQ(DepthsOf(ScanMode::Color), (std::vector<std::uint32_t>{8, 16}));
    EXPECT_EQ(DepthsOf(ScanMode::Lineart), (std::vector<std::uint32_t>{1}));
}

// A front end that offers the scanner's steps reaches each step, and only those, through the
// record's scale.
TEST(SettingsCatalogue, StepsMapOntoTheRecordScaleWithoutLoss) {
    for (const SteppedSetting& setting : {kBrightness, kSharpness}) {
        const IntegerRange steps = setting.StepRange();
        EXPECT_LT(steps.low, 0);
        EXPECT_GT(steps.high, 0);
        // Walks from the negative end through 0 to the positive end, so both signs are covered as
        // well as the step that leaves the setting neutral.
        for (std::int32_t step = steps.low; step <= steps.high; ++step) {
            const std::int32_t value = setting.ValueOfStep(step);
            EXPECT_TRUE(setting.values.Contains(value)) << step;
            // The driver divides by the step.
            EXPECT_EQ(value / setting.step, step) << "the scanner would get another step";
            // The way back through StepOf must agree too, or a front end that reads a stored value
            // would show a different step from the one chosen.
            EXPECT_EQ(setting.StepOf(value), step);
        }
        // No value of the record's scale reaches a step beyond the range.
        for (std::int32_t value : {setting.values.low, setting.values.low + 1, -1, 0, 1, setting.values.high}) {
            // Integer division truncates towards zero, so a value between two steps falls to the
            // one nearer 0. The largest steps therefore come from the ends of the scale, which is
            // why both ends are among the values tried.
            EXPECT_TRUE(steps.Contains(value / setting.step)) << value;
        }
    }
}

TEST(SettingsCatalogue, GammaIsTakenOnlyAsListed) {
    struct Case {
        double gamma;
        std::optional<std::uint16_t> listed;
    };
    // Listed values are in hundredths, so 2.2 becomes 220. In binary floating point 2.2 * 100
    // comes out slightly above 220, so the match cannot rely on an exact product. 2.25 would fit
    // as 225 but is refused because it is not in the list.
    for (const Case& c : {Case{1.0, 100}, Case{2.2, 220}, Case{3, 300}, Case{2.25, std::nullopt},
                          Case{0.0, std::nullopt}}) {
        EXPECT_EQ(ListedGamma(c.gamma), c.listed) << c.gamma;
    }
    // The text drops the trailing zero: 280 hundredths read 2.8, not 2.80.
    EXPECT_EQ(GammaText(280), "2.8");
}

}  // namespace
}  // namespace tarnwick::source
