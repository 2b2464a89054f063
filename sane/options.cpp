#include "options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "frame_format.h"

namespace tarnwick::sane {

namespace {

using source::kMillimetresPerInch;
using source::ScanMode;
using source::ScanSource;

constexpr SANE_String_Const kModeNames[] = {SANE_VALUE_SCAN_MODE_LINEART, SANE_VALUE_SCAN_MODE_GRAY,
                                            SANE_VALUE_SCAN_MODE_COLOR, nullptr};
constexpr std::size_t kLineart = 0;
constexpr std::size_t kGray = 1;

// Word lists start with their length.
constexpr SANE_Word kBilevelDepths[] = {1, 1};
constexpr SANE_Word kToneDepths[] = {2, 8, 16};
// Rounded to the nearest fixed-point value, so that 2.8 reads back as 2.8 (SANE_FIX truncates).
constexpr SANE_Fixed FixedNearest(double value) { return static_cast<SANE_Fixed>(value * (1 << SANE_FIXED_SCALE_SHIFT) + 0.5); }
constexpr SANE_Word kGammaValues[] = {5, FixedNearest(1.0), FixedNearest(2.2), FixedNearest(2.5), FixedNearest(2.8),
                                      FixedNearest(3.0)};

// The scanner's steps (TARNWICK_BRIGHTNESS_STEP, TARNWICK_SHARPNESS_STEP) that the record's range
// reaches.
constexpr SANE_Range kBrightnessRange{-3, 3, 1};
constexpr SANE_Range kSharpnessRange{-2, 2, 1};
constexpr SANE_Range kThresholdRange{0, 255, 1};
constexpr SANE_Range kFocusRange{source::kLowestFocusPosition, source::kHighestFocusPosition, 1};

constexpr SANE_Word kDefaultResolution = 300;
constexpr SANE_Word kPreviewResolution = 75;
constexpr SANE_Word kDefaultThreshold = 128;  // the scanner's own default
constexpr SANE_Int kSettable = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;

// Millimetres this close outside a range are a frontend's rounding of its edge and are taken as
// the edge (SANE_INFO_INEXACT); farther out they are refused.
constexpr SANE_Word kEdgeSlack = SANE_FIX(0.01);
// The largest edge a range may have, so that the slack past it still fits a SANE_Word.
constexpr SANE_Word kLargestFixed = std::numeric_limits<SANE_Word>::max() - kEdgeSlack;

constexpr std::size_t kLongestMode = sizeof SANE_VALUE_SCAN_MODE_LINEART;
constexpr std::size_t kLongestSource = sizeof "Transparency";

const char* SourceName(ScanSource source) {
    switch (source) {
        case ScanSource::Adf: return "ADF";
        case ScanSource::Transparency: return "Transparency";
        case ScanSource::Flatbed: break;
    }
    return "Flatbed";
}

// Rounded up, so that the range holds the area's edge however a frontend rounds millimetres
// (SANE_FIX truncates: 355.6 mm would become a range that refuses 355.6).
SANE_Fixed HundredthsToMillimetres(std::uint32_t hundredths) {
    const double fixed = std::ceil(hundredths * kMillimetresPerInch / 100 * (1 << SANE_FIXED_SCALE_SHIFT));
    return static_cast<SANE_Fixed>(std::min(fixed, double{kLargestFixed}));
}

// One direction of the window in millimetres: absent values reach to the area's edge, so that
// a window over the whole area is exactly the area, whatever the fixed-point rounding.
void Span(SANE_Fixed first, SANE_Fixed second, const SANE_Range& range, std::optional<double>& start,
          std::optional<double>& length) {
    const SANE_Fixed low = std::min(first, second);
    const SANE_Fixed high = std::max(first, second);
    start = SANE_UNFIX(low);
    if (high < range.max) length = SANE_UNFIX(high - low);
}

SANE_Option_Descriptor Describe(SANE_String_Const name, SANE_String_Const title, SANE_String_Const desc,
                                SANE_Value_Type type, SANE_Unit unit, SANE_Int cap) {
    SANE_Option_Descriptor d{};
    d.name = name;
    d.title = title;
    d.desc = desc;
    d.type = type;
    d.unit = unit;
    d.size = type == SANE_TYPE_GROUP || type == SANE_TYPE_BUTTON ? 0 : static_cast<SANE_Int>(sizeof(SANE_Word));
    d.cap = cap;
    d.constraint_type = SANE_CONSTRAINT_NONE;
    return d;
}

SANE_Option_Descriptor Ranged(SANE_Option_Descriptor d, const SANE_Range* range) {
    d.constraint_type = SANE_CONSTRAINT_RANGE;
    d.constraint.range = range;
    return d;
}

SANE_Option_Descriptor Listed(SANE_Option_Descriptor d, const SANE_Word* list) {
    d.constraint_type = SANE_CONSTRAINT_WORD_LIST;
    d.constraint.word_list = list;
    return d;
}

SANE_Option_Descriptor Named(SANE_Option_Descriptor d, const SANE_String_Const* list, std::size_t longest) {
    d.size = static_cast<SANE_Int>(longest);
    d.constraint_type = SANE_CONSTRAINT_STRING_LIST;
    d.constraint.string_list = list;
    return d;
}

// The listed value nearest to `value`; false when `value` lies outside the list's span.
bool NearestListed(const SANE_Word* list, SANE_Word value, SANE_Word& nearest) {
    const SANE_Word* first = list + 1;
    const SANE_Word* last = list + 1 + list[0];
    const auto [low, high] = std::minmax_element(first, last);
    if (value < *low || value > *high) return false;
    nearest = *std::min_element(first, last, [value](SANE_Word a, SANE_Word b) {
        return std::llabs(std::int64_t{a} - value) < std::llabs(std::int64_t{b} - value);
    });
    return true;
}

}  // namespace

ScannerAbilities AbilitiesOf(const source::ScannerSession& session) {
    const ScannerRecord& record = session.Record();
    ScannerAbilities abilities;
    abilities.lowResolution = std::min(record.lowResolution, record.highResolution);
    abilities.highResolution = std::max(record.lowResolution, record.highResolution);
    abilities.flatbedArea = source::SourceArea(record, ScanSource::Flatbed);
    if (record.optionKind == TARNWICK_OPTION_ADF) abilities.sources.push_back(ScanSource::Adf);
    if (record.optionKind == TARNWICK_OPTION_TPU) abilities.sources.push_back(ScanSource::Transparency);
    abilities.optionArea = source::SourceArea(record, ScanSource::Adf);
    abilities.hasFocus = session.HasFocusControl();
    abilities.canMirror = session.CanMirror();
    return abilities;
}

Options::Options(const ScannerAbilities& abilities) : abilities_(abilities) {
    for (ScanSource source : abilities_.sources) sourceNames_.push_back(SourceName(source));
    sourceNames_.push_back(nullptr);
    resolutionRange_ = {abilities_.lowResolution, abilities_.highResolution, 1};

    auto& d = descriptors_;
    d[kOptionCount] = Describe(SANE_NAME_NUM_OPTIONS, "Number of options", "How many options this device has.",
                               SANE_TYPE_INT, SANE_UNIT_NONE, SANE_CAP_SOFT_DETECT);
    d[kStandardGroup] = Describe(SANE_NAME_STANDARD, "Scan mode", "", SANE_TYPE_GROUP, SANE_UNIT_NONE, 0);
    d[kMode] = Named(Describe(SANE_NAME_SCAN_MODE, "Scan mode", "Black and white, grey or colour.", SANE_TYPE_STRING,
                              SANE_UNIT_NONE, kSettable),
                     kModeNames, kLongestMode);
    d[kDepth] = Describe(SANE_NAME_BIT_DEPTH, "Bit depth", "Bits per sample: 1 for black and white, 8 or 16 otherwise.",
                         SANE_TYPE_INT, SANE_UNIT_BIT, kSettable);
    d[kResolution] = Ranged(Describe(SANE_NAME_SCAN_RESOLUTION, "Scan resolution", "Resolution of the scanned image.",
                                     SANE_TYPE_INT, SANE_UNIT_DPI, kSettable),
                            &resolutionRange_);
    d[kSource] = Named(Describe(SANE_NAME_SCAN_SOURCE, "Scan source", "Flatbed, document feeder or transparency unit.",
                                SANE_TYPE_STRING, SANE_UNIT_NONE, kSettable),
                       sourceNames_.data(), kLongestSource);
    d[kPreview] = Describe(SANE_NAME_PREVIEW, "Preview", "A quick scan at low resolution.", SANE_TYPE_BOOL,
                           SANE_UNIT_NONE, kSettable);
    d[kGeometryGroup] = Describe(SANE_NAME_GEOMETRY, "Geometry", "", SANE_TYPE_GROUP, SANE_UNIT_NONE, 0);
    d[kTopLeftX] = Ranged(Describe(SANE_NAME_SCAN_TL_X, "Top-left x", "Left edge of the scan area.", SANE_TYPE_FIXED,
                                   SANE_UNIT_MM, kSettable),
                          &xRange_);
    d[kTopLeftY] = Ranged(Describe(SANE_NAME_SCAN_TL_Y, "Top-left y", "Top edge of the scan area.", SANE_TYPE_FIXED,
                                   SANE_UNIT_MM, kSettable),
                          &yRange_);
    d[kBottomRightX] = Ranged(Describe(SANE_NAME_SCAN_BR_X, "Bottom-right x", "Right edge of the scan area.",
                                       SANE_TYPE_FIXED, SANE_UNIT_MM, kSettable),
                              &xRange_);
    d[kBottomRightY] = Ranged(Describe(SANE_NAME_SCAN_BR_Y, "Bottom-right y", "Bottom edge of the scan area.",
                                       SANE_TYPE_FIXED, SANE_UNIT_MM, kSettable),
                              &yRange_);
    d[kEnhancementGroup] = Describe(SANE_NAME_ENHANCEMENT, "Enhancement", "", SANE_TYPE_GROUP, SANE_UNIT_NONE, 0);
    d[kBrightness] = Ranged(Describe(SANE_NAME_BRIGHTNESS, "Brightness", "Brightness in the scanner's steps.",
                                     SANE_TYPE_INT, SANE_UNIT_NONE, kSettable),
                            &kBrightnessRange);
    d[kSharpness] = Ranged(Describe(SANE_NAME_SHARPNESS, "Sharpness", "Sharpness in the scanner's steps.",
                                    SANE_TYPE_INT, SANE_UNIT_NONE, kSettable),
                           &kSharpnessRange);
    d[kThreshold] = Ranged(Describe(SANE_NAME_THRESHOLD, "Threshold",
                                    "Samples at or above this level become white (black and white only).",
                                    SANE_TYPE_INT, SANE_UNIT_NONE, kSettable),
                           &kThresholdRange);
    d[kGamma] = Listed(Describe(SANE_NAME_ANALOG_GAMMA, "Gamma", "The scanner's gamma curve.", SANE_TYPE_FIXED,
                                SANE_UNIT_NONE, kSettable),
                       kGammaValues);
    d[kMirror] = Describe(SANE_NAME_MIRROR, "Mirror", "Scan the page mirrored left to right.", SANE_TYPE_BOOL,
                          SANE_UNIT_NONE, kSettable);
    d[kFocusGroup] = Describe("focus-group", "Focus", "", SANE_TYPE_GROUP, SANE_UNIT_NONE, SANE_CAP_ADVANCED);
    d[kAutofocus] = Describe(SANE_NAME_AUTOFOCUS, "Automatic focus",
                             "Focus automatically before each page. The scanner measures for about 20 seconds, "
                             "which cannot be interrupted: a cancel takes effect when the measurement ends.",
                             SANE_TYPE_BOOL, SANE_UNIT_NONE, kSettable | SANE_CAP_ADVANCED);
    d[kFocus] = Ranged(Describe(SANE_NAME_FOCUS, "Focus position",
                                "Focus position set before each page once chosen (0 is nominal).", SANE_TYPE_INT,
                                SANE_UNIT_NONE, kSettable | SANE_CAP_ADVANCED),
                       &kFocusRange);

    words_[kOptionCount] = kNumberOfOptions;
    words_[kDepth] = 8;
    words_[kResolution] = std::clamp<SANE_Word>(kDefaultResolution, resolutionRange_.min, resolutionRange_.max);
    words_[kThreshold] = kDefaultThreshold;
    words_[kGamma] = FixedNearest(2.2);
    modeIndex_ = 2;
    UpdateDependents();
    CoverWholeArea();
}

void Options::CoverWholeArea() {
    words_[kTopLeftX] = xRange_.min;
    words_[kTopLeftY] = yRange_.min;
    words_[kBottomRightX] = xRange_.max;
    words_[kBottomRightY] = yRange_.max;
}

const SANE_Option_Descriptor* Options::Descriptor(SANE_Int index) const {
    if (index < 0 || index >= kNumberOfOptions) return nullptr;
    return &descriptors_[index];
}

void Options::SetActive(SANE_Int index, bool active) {
    if (active) {
        descriptors_[index].cap &= ~SANE_CAP_INACTIVE;
    } else {
        descriptors_[index].cap |= SANE_CAP_INACTIVE;
    }
}

source::ScanSource Options::Source() const { return abilities_.sources[sourceIndex_]; }

source::AreaSize Options::SourceArea() const {
    return Source() == ScanSource::Flatbed ? abilities_.flatbedArea : abilities_.optionArea;
}

void Options::UpdateDependents() {
    const bool lineart = modeIndex_ == kLineart;
    descriptors_[kDepth] = Listed(descriptors_[kDepth], lineart ? kBilevelDepths : kToneDepths);
    if (lineart) words_[kDepth] = 1;
    if (!lineart && words_[kDepth] == 1) words_[kDepth] = 8;
    SetActive(kThreshold, lineart);

    const source::AreaSize area = SourceArea();
    xRange_ = {0, HundredthsToMillimetres(area.width), 0};
    yRange_ = {0, HundredthsToMillimetres(area.height), 0};
    for (SANE_Int index : {kTopLeftX, kBottomRightX}) words_[index] = std::clamp(words_[index], 0, xRange_.max);
    for (SANE_Int index : {kTopLeftY, kBottomRightY}) words_[index] = std::clamp(words_[index], 0, yRange_.max);

    SetActive(kMirror, abilities_.canMirror);
    SetActive(kFocusGroup, abilities_.hasFocus);
    SetActive(kAutofocus, abilities_.hasFocus);
    SetActive(kFocus, abilities_.hasFocus && words_[kAutofocus] == SANE_FALSE);
}

SANE_Status Options::Get(SANE_Int index, void* value) const {
    if (index < 0 || index >= kNumberOfOptions || value == nullptr) return SANE_STATUS_INVAL;
    const SANE_Option_Descriptor& d = descriptors_[index];
    if (d.type == SANE_TYPE_GROUP || d.type == SANE_TYPE_BUTTON || !IsActive(index)) return SANE_STATUS_INVAL;
    if (d.type == SANE_TYPE_STRING) {
        const char* text = index == kMode ? kModeNames[modeIndex_] : sourceNames_[sourceIndex_];
        std::memcpy(value, text, std::strlen(text) + 1);
    } else {
        std::memcpy(value, &words_[index], sizeof(SANE_Word));
    }
    return SANE_STATUS_GOOD;
}

SANE_Status Options::Set(SANE_Int index, const void* value, SANE_Int* info) {
    if (index <= kOptionCount || index >= kNumberOfOptions || value == nullptr) return SANE_STATUS_INVAL;
    const SANE_Option_Descriptor& d = descriptors_[index];
    if (d.type == SANE_TYPE_GROUP || !IsActive(index) || !SANE_OPTION_IS_SETTABLE(d.cap)) return SANE_STATUS_INVAL;
    SANE_Int flags = 0;
    SANE_Status status = SANE_STATUS_GOOD;
    if (d.type == SANE_TYPE_STRING) {
        status = SetString(index, static_cast<const char*>(value), flags);
    } else {
        SANE_Word word;
        std::memcpy(&word, value, sizeof word);
        status = SetWord(index, word, flags);
    }
    if (status == SANE_STATUS_GOOD && info != nullptr) *info = flags;
    return status;
}

SANE_Status Options::SetWord(SANE_Int index, SANE_Word value, SANE_Int& info) {
    const SANE_Option_Descriptor& d = descriptors_[index];
    if (d.type == SANE_TYPE_BOOL && value != SANE_FALSE && value != SANE_TRUE) return SANE_STATUS_INVAL;
    if (d.constraint_type == SANE_CONSTRAINT_RANGE) {
        const SANE_Range& range = *d.constraint.range;
        const SANE_Word slack = d.type == SANE_TYPE_FIXED ? kEdgeSlack : 0;
        const std::int64_t wide = value;
        if (wide < std::int64_t{range.min} - slack || wide > std::int64_t{range.max} + slack) return SANE_STATUS_INVAL;
        const SANE_Word inside = std::clamp(value, range.min, range.max);
        if (inside != value) info |= SANE_INFO_INEXACT;
        value = inside;
    }
    if (d.constraint_type == SANE_CONSTRAINT_WORD_LIST) {
        SANE_Word nearest = 0;
        if (!NearestListed(d.constraint.word_list, value, nearest)) return SANE_STATUS_INVAL;
        if (nearest != value) info |= SANE_INFO_INEXACT;
        value = nearest;
    }
    words_[index] = value;
    switch (index) {
        case kDepth:
        case kResolution:
        case kPreview:
        case kTopLeftX:
        case kTopLeftY:
        case kBottomRightX:
        case kBottomRightY: info |= SANE_INFO_RELOAD_PARAMS; break;
        case kAutofocus:
            UpdateDependents();
            info |= SANE_INFO_RELOAD_OPTIONS;
            break;
        case kFocus: focusSet_ = true; break;
        default: break;
    }
    return SANE_STATUS_GOOD;
}

SANE_Status Options::SetString(SANE_Int index, const char* value, SANE_Int& info) {
    const SANE_Option_Descriptor& d = descriptors_[index];
    // A value longer than the option's size is not one of the listed names; never read past it.
    const std::size_t length = strnlen(value, static_cast<std::size_t>(d.size));
    if (length == static_cast<std::size_t>(d.size)) return SANE_STATUS_INVAL;
    std::size_t chosen = 0;
    while (d.constraint.string_list[chosen] != nullptr && std::strcmp(d.constraint.string_list[chosen], value) != 0) {
        ++chosen;
    }
    if (d.constraint.string_list[chosen] == nullptr) return SANE_STATUS_INVAL;
    const bool newSource = index == kSource && chosen != sourceIndex_;
    (index == kMode ? modeIndex_ : sourceIndex_) = chosen;
    UpdateDependents();
    // Another source has another area: a window from the old one would cut its pages.
    if (newSource) CoverWholeArea();
    info |= SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS;
    return SANE_STATUS_GOOD;
}

source::ScanSettings Options::Settings() const {
    source::ScanSettings settings;
    const bool deep = words_[kDepth] == 16;
    if (modeIndex_ == kLineart) {
        settings.mode = ScanMode::Lineart;
        settings.threshold = static_cast<std::uint8_t>(words_[kThreshold]);
    } else if (modeIndex_ == kGray) {
        settings.mode = deep ? ScanMode::Gray16 : ScanMode::Gray;
    } else {
        settings.mode = deep ? ScanMode::Color48 : ScanMode::Color;
    }
    const SANE_Word dpi = words_[kPreview] != SANE_FALSE
                              ? std::clamp(kPreviewResolution, resolutionRange_.min, resolutionRange_.max)
                              : words_[kResolution];
    settings.resolution = static_cast<std::uint16_t>(dpi);
    Span(words_[kTopLeftX], words_[kBottomRightX], xRange_, settings.area.left, settings.area.width);
    Span(words_[kTopLeftY], words_[kBottomRightY], yRange_, settings.area.top, settings.area.height);
    settings.source = Source();
    settings.brightness = words_[kBrightness] * TARNWICK_BRIGHTNESS_STEP;
    settings.sharpness = words_[kSharpness] * TARNWICK_SHARPNESS_STEP;
    settings.gammaX100 = static_cast<std::uint16_t>(std::lround(SANE_UNFIX(words_[kGamma]) * 100));
    settings.mirror = words_[kMirror] != SANE_FALSE;
    return settings;
}

std::optional<source::FocusRequest> Options::Focus() const {
    if (!abilities_.hasFocus) return std::nullopt;
    if (words_[kAutofocus] != SANE_FALSE) return source::FocusRequest{true, 0};
    if (focusSet_) return source::FocusRequest{false, words_[kFocus]};
    return std::nullopt;
}

SANE_Parameters Options::Parameters() const {
    const source::ScanSettings settings = Settings();
    const source::AreaSize area = SourceArea();
    source::ScanWindow window;
    std::string error;
    if (!source::ComputeScanWindow(settings.area, area, settings.resolution, window, error)) {
        // No pixel in one direction: each direction on its own, 0 where the window is empty.
        window = {};
        source::ScanWindow part;
        const source::AreaRequest across{settings.area.left, std::nullopt, settings.area.width, std::nullopt};
        if (source::ComputeScanWindow(across, area, settings.resolution, part, error)) {
            window.widthPixels = part.widthPixels;
        }
        const source::AreaRequest down{std::nullopt, settings.area.top, std::nullopt, settings.area.height};
        if (source::ComputeScanWindow(down, area, settings.resolution, part, error)) {
            window.heightPixels = part.heightPixels;
        }
    }
    return ParametersFor({window.widthPixels, window.heightPixels, source::PixelKindFor(settings.mode),
                          settings.resolution});
}

}  // namespace tarnwick::sane
