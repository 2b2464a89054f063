// Every setting a front end offers, built from the open scanner: its names, its values or range,
// its unit, its default, and how a value goes into ScanSettings. A front end shows and parses
// these in its own conventions; it keeps no list, range or default of its own.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "scan_settings.h"
#include "tarnwick/record.h"

namespace tarnwick::source {

class ScannerSession;

// The modes by name, with the bits per sample each delivers. A mode of 16 bits names its 8-bit
// family (`family`), for front ends that offer the depth as a setting of its own.
struct ModeChoice {
    const char* name;
    ScanMode mode;
    ScanMode family;
    std::uint32_t depth;
};
inline constexpr std::array<ModeChoice, 5> kModeChoices{{
    {"Lineart", ScanMode::Lineart, ScanMode::Lineart, 1},
    {"Gray", ScanMode::Gray, ScanMode::Gray, 8},
    {"Color", ScanMode::Color, ScanMode::Color, 8},
    {"Gray16", ScanMode::Gray16, ScanMode::Gray, 16},
    {"Color48", ScanMode::Color48, ScanMode::Color, 16},
}};

const char* ModeName(ScanMode mode);
std::uint32_t DepthOf(ScanMode mode);
ScanMode FamilyOf(ScanMode mode);
// The depths a mode's family is offered in ("Gray": 8 and 16), lowest first.
std::vector<std::uint32_t> DepthsOf(ScanMode family);
// The mode of `mode`'s family at `depth`; absent when the depth does not go with the mode as
// named (Lineart is 1 bit; Gray and Color 8 or 16; Gray16 and Color48 16 only).
std::optional<ScanMode> ModeAtDepth(ScanMode mode, std::uint32_t depth);

inline constexpr std::array<ScanSource, 3> kAllSources{ScanSource::Flatbed, ScanSource::Adf,
                                                       ScanSource::Transparency};
const char* SourceName(ScanSource source);

// Brightness and sharpness are held on the record's scale, -1000..1000: every value a front end
// may show maps onto it without loss, the scanner's steps (value / step, truncated) exactly. A
// front end that offers the steps themselves converts through StepRange, StepOf and ValueOfStep.
struct SteppedSetting {
    IntegerRange values;
    std::int32_t step;
    // The step a value reaches the scanner as (truncated, as the driver divides).
    std::int32_t StepOf(std::int32_t value) const { return value / step; }
    std::int32_t ValueOfStep(std::int32_t steps) const { return steps * step; }
    IntegerRange StepRange() const { return {StepOf(values.low), StepOf(values.high)}; }
};
inline constexpr SteppedSetting kBrightness{{-1000, 1000}, TARNWICK_BRIGHTNESS_STEP};
inline constexpr SteppedSetting kSharpness{{-1000, 1000}, TARNWICK_SHARPNESS_STEP};

// The gamma values (x 100) the scanners have curves for, lowest first.
inline constexpr std::array<std::uint16_t, TARNWICK_GAMMA_COUNT> kGammaX100 = TARNWICK_GAMMA_X100_VALUES;
// "2.2" for 220.
std::string GammaText(std::uint16_t gammaX100);
// The listed value within a hundredth of `gamma`; absent when none is.
std::optional<std::uint16_t> ListedGamma(double gamma);

inline constexpr IntegerRange kThresholdRange{0, 255};
// The level the scanner itself divides black from white at, where no threshold is set.
inline constexpr std::int32_t kScannerThreshold = 128;
inline constexpr IntegerRange kFocusRange{kLowestFocusPosition, kHighestFocusPosition};

// What one scanner offers: resolutions, sources with their areas (hundredths of an inch), and
// whether it mirrors and focuses. A catalogue needs no open scanner once built.
struct SettingsCatalogue {
    std::uint16_t lowResolution = 50;
    std::uint16_t highResolution = 1200;
    std::vector<ScanSource> sources{ScanSource::Flatbed};
    AreaSize flatbedArea;
    AreaSize optionArea;  // the feeder's or the transparency unit's
    bool hasFocus = false;
    bool canMirror = true;

    AreaSize Area(ScanSource source) const { return source == ScanSource::Flatbed ? flatbedArea : optionArea; }
    bool Offers(ScanSource source) const;
    // The nearest resolution this scanner takes.
    std::uint16_t NearestResolution(std::uint32_t dpi) const;
    // The settings every front end starts from: the whole area of the flatbed, at the default
    // resolution or the nearest this scanner takes.
    ScanSettings Defaults() const;
};

// From what PMOpenScanner wrote and what the session tells of focus and mirroring.
SettingsCatalogue CatalogueOf(const ScannerRecord& record, bool hasFocus, bool canMirror);
SettingsCatalogue CatalogueOf(const ScannerSession& session);

}  // namespace tarnwick::source
