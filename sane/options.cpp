/*
 * Keeps one scanner's option values, describes them to a frontend and turns them into scan
 * settings. The constructor builds lists and descriptors from the catalogue and then fills in the
 * defaults. Set checks a value against its descriptor's own constraint before storing it; a change
 * of mode, source or autofocus also runs UpdateDependents, which refits the depth list, the ranges
 * and the active flags. Settings, Focus and Parameters work from the stored values on each call.
 * Descriptors point into this object's vectors and ranges, so these must stay in place while
 * descriptors are in use.
 */
#include "options.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <limits>

#include "frame_format.h"

namespace tarnwick::sane {

namespace {

using source::ScanMode;
using source::ScanSource;

// Rounded to the nearest fixed-point value, so that 2.8 reads back as 2.8 (SANE_FIX truncates).
constexpr SANE_Fixed FixedNearest(double value) { return static_cast<SANE_Fixed>(value * (1 << SANE_FIXED_SCALE_SHIFT) + 0.5); }

// The third field is SANE's step: 1 allows every whole number in the range.
constexpr SANE_Range Whole(source::IntegerRange range) { return {range.low, range.high, 1}; }

constexpr SANE_Range kThresholdRange = Whole(source::kThresholdRange);
constexpr SANE_Range kFocusRange = Whole(source::kFocusRange);

// A wish, not a promise: Settings asks the catalogue for the nearest resolution it has.
constexpr SANE_Word kPreviewResolution = 75;
constexpr SANE_Int kSettable = SANE_CAP_SOFT_SELECT | SANE_CAP_SOFT_DETECT;

// Millimetres this close outside a range are a frontend's rounding of its edge and are taken as
// the edge (SANE_INFO_INEXACT); farther out they are refused.
constexpr SANE_Word kEdgeSlack = SANE_FIX(0.01);
// The largest edge a range may have, so that the slack past it still fits a SANE_Word.
constexpr SANE_Word kLargestFixed = std::numeric_limits<SANE_Word>::max() - kEdgeSlack;

// The size of a string option: its longest value with the terminating null.
template <typename Values, typename Name>
SANE_Int Longest(const Values& values, Name name) {
    std::size_t longest = 0;
    for (const auto& value : values) longest = std::max(longest, std::strlen(name(value)));
    return static_cast<SANE_Int>(longest + 1);
}

// The area's edge in millimetres, rounded up, so that the range holds the edge however a frontend
// rounds millimetres (SANE_FIX truncates: 355.6 mm would become a range that refuses 355.6).
SANE_Fixed EdgeMillimetres(std::uint32_t hundredths) {
    // 355.6 mm is 23304601.6 in fixed point and becomes 23304602, while a frontend's
    // SANE_FIX(355.6) is 23304601 and so lies inside the range.
    const double fixed = std::ceil(source::HundredthsToMillimetres(hundredths) * (1 << SANE_FIXED_SCALE_SHIFT));
    // The cap is applied before the cast, because converting a double that does not fit the
    // integer is undefined.
    return static_cast<SANE_Fixed>(std::min(fixed, double{kLargestFixed}));
}

// One direction of the window in millimetres: absent values reach to the area's edge, so that
// a window over the whole area is exactly the area, whatever the fixed-point rounding.
void Span(SANE_Fixed first, SANE_Fixed second, const SANE_Range& range, std::optional<double>& start,
          std::optional<double>& length) {
    // The two corners may come in either order: 150 mm and then 20 mm give a start of 20 and a
    // length of 130.
    const SANE_Fixed low = std::min(first, second);
    const SANE_Fixed high = std::max(first, second);
    start = SANE_UNFIX(low);
    // The range's end was rounded up, so a length measured to it could reach slightly past the
    // real area. Leaving it absent avoids that.
    if (high < range.max) length = SANE_UNFIX(high - low);
}

// Starts a descriptor without a constraint, sized for one word. String options have to go through
// Named afterwards, which replaces that size; Ranged and Listed add the other kinds of constraint.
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

// Only the address is stored, so the range must outlive the descriptor, and a later change to the
// range shows through it at once.
SANE_Option_Descriptor Ranged(SANE_Option_Descriptor d, const SANE_Range* range) {
    d.constraint_type = SANE_CONSTRAINT_RANGE;
    d.constraint.range = range;
    return d;
}

// SANE expects the number of values in list[0] and the values after it.
SANE_Option_Descriptor Listed(SANE_Option_Descriptor d, const SANE_Word* list) {
    d.constraint_type = SANE_CONSTRAINT_WORD_LIST;
    d.constraint.word_list = list;
    return d;
}

// The list has to end with a null pointer, and longest has to include the terminating null, since
// SetString uses it as a limit.
SANE_Option_Descriptor Named(SANE_Option_Descriptor d, const SANE_String_Const* list, SANE_Int longest) {
    d.size = longest;
    d.constraint_type = SANE_CONSTRAINT_STRING_LIST;
    d.constraint.string_list = list;
    return d;
}

// The listed value nearest to `value`; false when `value` lies outside the list's span.
bool NearestListed(const SANE_Word* list, SANE_Word value, SANE_Word& nearest) {
    // Skips the count in list[0]. At least one value must follow, or the smallest and largest read
    // below would not exist. The values need not be sorted.
    const SANE_Word* first = list + 1;
    const SANE_Word* last = list + 1 + list[0];
    const auto [low, high] = std::minmax_element(first, last);
    if (value < *low || value > *high) return false;
    // Differences are taken in 64 bits so that they cannot overflow. On a tie the earlier value
    // wins: in a list of 8 and 16, 12 becomes 8, while 20 has already been refused.
    nearest = *std::min_element(first, last, [value](SANE_Word a, SANE_Word b) {
        return std::llabs(std::int64_t{a} - value) < std::llabs(std::int64_t{b} - value);
    });
    return true;
}

}  // namespace

// The order matters: the name and gamma lists are finished before their data() goes into a
// descriptor, since a later push_back could move them. The stored values come next, and last the
// steps that depend on mode and source.
Options::Options(const source::SettingsCatalogue& catalogue) : catalogue_(catalogue) {
    const source::ScanSettings defaults = catalogue_.Defaults();
    for (const source::ModeChoice& choice : source::kModeChoices) {
        // Only a mode that is its own family is listed. The others are reached through the depth
        // option, which Settings combines with the family.
        if (choice.mode != choice.family) continue;
        modes_.push_back(choice.mode);
        modeNames_.push_back(choice.name);
        // The leading 0 keeps the place of the count, which is filled in once the depths are
        // known: 8 and 16 end up as {2, 8, 16}.
        std::vector<SANE_Word> depths{0};
        for (std::uint32_t depth : source::DepthsOf(choice.mode)) depths.push_back(static_cast<SANE_Word>(depth));
        depths[0] = static_cast<SANE_Word>(depths.size() - 1);
        depthLists_.push_back(std::move(depths));
    }
    modeNames_.push_back(nullptr);
    for (ScanSource source : catalogue_.sources) sourceNames_.push_back(source::SourceName(source));
    sourceNames_.push_back(nullptr);
    gammaList_.push_back(static_cast<SANE_Word>(source::kGammaX100.size()));
    for (std::uint16_t gamma : source::kGammaX100) gammaList_.push_back(FixedNearest(gamma / 100.0));
    resolutionRange_ = {catalogue_.lowResolution, catalogue_.highResolution, 1};
    brightnessRange_ = Whole(source::kBrightness.StepRange());
    sharpnessRange_ = Whole(source::kSharpness.StepRange());

    auto& d = descriptors_;
    // Not settable: it can be read but carries no SANE_CAP_SOFT_SELECT, and Set refuses its index
    // as well.
    d[kOptionCount] = Describe(SANE_NAME_NUM_OPTIONS, "Number of options", "How many options this device has.",
                               SANE_TYPE_INT, SANE_UNIT_NONE, SANE_CAP_SOFT_DETECT);
    d[kStandardGroup] = Describe(SANE_NAME_STANDARD, "Scan mode", "", SANE_TYPE_GROUP, SANE_UNIT_NONE, 0);
    // The size is taken over all mode choices, listed or not, so it covers each listed name.
    // modeNames_ would not do, as strlen cannot take the null pointer at its end.
    d[kMode] = Named(Describe(SANE_NAME_SCAN_MODE, "Scan mode", "Black and white, grey or colour.", SANE_TYPE_STRING,
                              SANE_UNIT_NONE, kSettable),
                     modeNames_.data(), Longest(source::kModeChoices, [](const auto& c) { return c.name; }));
    // Has no constraint yet; UpdateDependents attaches the depth list of the current mode.
    d[kDepth] = Describe(SANE_NAME_BIT_DEPTH, "Bit depth", "Bits per sample: 1 for black and white, 8 or 16 otherwise.",
                         SANE_TYPE_INT, SANE_UNIT_BIT, kSettable);
    d[kResolution] = Ranged(Describe(SANE_NAME_SCAN_RESOLUTION, "Scan resolution", "Resolution of the scanned image.",
                                     SANE_TYPE_INT, SANE_UNIT_DPI, kSettable),
                            &resolutionRange_);
    d[kSource] = Named(Describe(SANE_NAME_SCAN_SOURCE, "Scan source", "Flatbed, document feeder or transparency unit.",
                                SANE_TYPE_STRING, SANE_UNIT_NONE, kSettable),
                       sourceNames_.data(), Longest(source::kAllSources, source::SourceName));
    d[kPreview] = Describe(SANE_NAME_PREVIEW, "Preview", "A quick scan at low resolution.", SANE_TYPE_BOOL,
                           SANE_UNIT_NONE, kSettable);
    d[kGeometryGroup] = Describe(SANE_NAME_GEOMETRY, "Geometry", "", SANE_TYPE_GROUP, SANE_UNIT_NONE, 0);
    // xRange_ has not been worked out at this point. Only its address is needed, and both the left
    // and the right edge share it.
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
                            &brightnessRange_);
    d[kSharpness] = Ranged(Describe(SANE_NAME_SHARPNESS, "Sharpness", "Sharpness in the scanner's steps.",
                                    SANE_TYPE_INT, SANE_UNIT_NONE, kSettable),
                           &sharpnessRange_);
    d[kThreshold] = Ranged(Describe(SANE_NAME_THRESHOLD, "Threshold",
                                    "Samples at or above this level become white (black and white only).",
                                    SANE_TYPE_INT, SANE_UNIT_NONE, kSettable),
                           &kThresholdRange);
    d[kGamma] = Listed(Describe(SANE_NAME_ANALOG_GAMMA, "Gamma", "The scanner's gamma curve.", SANE_TYPE_FIXED,
                                SANE_UNIT_NONE, kSettable),
                       gammaList_.data());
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

    // The total includes this option itself and the group headings.
    words_[kOptionCount] = kNumberOfOptions;
    const ScanMode family = source::FamilyOf(defaults.mode);
    // The family of the default mode has to be among modes_, because the index is used later
    // without a further check. The same holds for the default source below.
    modeIndex_ = static_cast<std::size_t>(std::find(modes_.begin(), modes_.end(), family) - modes_.begin());
    words_[kDepth] = static_cast<SANE_Word>(source::DepthOf(defaults.mode));
    words_[kResolution] = defaults.resolution;
    sourceIndex_ = static_cast<std::size_t>(
        std::find(catalogue_.sources.begin(), catalogue_.sources.end(), defaults.source) - catalogue_.sources.begin());
    // Brightness and sharpness are kept as steps, the unit the frontend sees; Settings turns them
    // back into the scanner's values.
    words_[kBrightness] = source::kBrightness.StepOf(defaults.brightness);
    words_[kSharpness] = source::kSharpness.StepOf(defaults.sharpness);
    // The defaults may carry no threshold, and the option still needs a value to show.
    words_[kThreshold] = defaults.threshold.value_or(source::kScannerThreshold);
    words_[kGamma] = FixedNearest(defaults.gammaX100 / 100.0);
    words_[kMirror] = defaults.mirror ? SANE_TRUE : SANE_FALSE;
    // Must come before CoverWholeArea, which copies the ends of the ranges computed here.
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
    // SANE's way of telling a frontend that there is no such option.
    if (index < 0 || index >= kNumberOfOptions) return nullptr;
    // Points at the stored descriptor, not a copy, so a frontend that holds on to it sees later
    // changes of constraint and capability.
    return &descriptors_[index];
}

// An inactive option keeps its stored value, but Get and Set refuse it until it is active again.
void Options::SetActive(SANE_Int index, bool active) {
    if (active) {
        descriptors_[index].cap &= ~SANE_CAP_INACTIVE;
    } else {
        descriptors_[index].cap |= SANE_CAP_INACTIVE;
    }
}

source::ScanSource Options::Source() const { return catalogue_.sources[sourceIndex_]; }

source::AreaSize Options::SourceArea() const { return catalogue_.Area(Source()); }

// Brings everything that follows from mode, source and autofocus back into line. It has to run
// after a change to one of them, or a frontend would be shown constraints that no longer apply.
void Options::UpdateDependents() {
    const ScanMode mode = modes_[modeIndex_];
    const std::vector<SANE_Word>& depths = depthLists_[modeIndex_];
    descriptors_[kDepth] = Listed(descriptors_[kDepth], depths.data());
    // The search skips the count, or a 2 would be found in {2, 8, 16}. A depth the new mode also
    // has is kept; 16 carried into a mode that has only 1 is replaced by that mode's own depth.
    if (std::find(depths.begin() + 1, depths.end(), words_[kDepth]) == depths.end()) {
        words_[kDepth] = static_cast<SANE_Word>(source::DepthOf(mode));
    }
    SetActive(kThreshold, mode == ScanMode::Lineart);

    const source::AreaSize area = SourceArea();
    // Assigned in place, so the descriptors of all four edges follow without being touched. The
    // step of 0 leaves values between the ends free.
    xRange_ = {0, EdgeMillimetres(area.width), 0};
    yRange_ = {0, EdgeMillimetres(area.height), 0};
    // Keeps the edges within the new range even when the caller does not go on to CoverWholeArea.
    for (SANE_Int index : {kTopLeftX, kBottomRightX}) words_[index] = std::clamp(words_[index], 0, xRange_.max);
    for (SANE_Int index : {kTopLeftY, kBottomRightY}) words_[index] = std::clamp(words_[index], 0, yRange_.max);

    SetActive(kMirror, catalogue_.canMirror);
    SetActive(kFocusGroup, catalogue_.hasFocus);
    SetActive(kAutofocus, catalogue_.hasFocus);
    // A position has no effect while the scanner focuses by itself. focusSet_ is not cleared, so a
    // position chosen earlier counts again once autofocus is off.
    SetActive(kFocus, catalogue_.hasFocus && words_[kAutofocus] == SANE_FALSE);
}

// The buffer must hold at least the descriptor's size in bytes; it cannot be checked here.
SANE_Status Options::Get(SANE_Int index, void* value) const {
    if (index < 0 || index >= kNumberOfOptions || value == nullptr) return SANE_STATUS_INVAL;
    const SANE_Option_Descriptor& d = descriptors_[index];
    if (d.type == SANE_TYPE_GROUP || d.type == SANE_TYPE_BUTTON || !IsActive(index)) return SANE_STATUS_INVAL;
    if (d.type == SANE_TYPE_STRING) {
        // Mode and source are the only string options, so whatever is not the mode is the source.
        const char* text = index == kMode ? modeNames_[modeIndex_] : sourceNames_[sourceIndex_];
        std::memcpy(value, text, std::strlen(text) + 1);
    } else {
        std::memcpy(value, &words_[index], sizeof(SANE_Word));
    }
    return SANE_STATUS_GOOD;
}

// Nothing reaches info unless the value was accepted, and a frontend may pass null if it does not
// want the flags.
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

// The value is stored only after every check has passed, so a refused call leaves the option as it
// was.
SANE_Status Options::SetWord(SANE_Int index, SANE_Word value, SANE_Int& info) {
    const SANE_Option_Descriptor& d = descriptors_[index];
    if (d.type == SANE_TYPE_BOOL && value != SANE_FALSE && value != SANE_TRUE) return SANE_STATUS_INVAL;
    if (d.constraint_type == SANE_CONSTRAINT_RANGE) {
        const SANE_Range& range = *d.constraint.range;
        // With a range ending at 355.6 mm, 355.605 is taken as the edge and 355.62 is refused.
        // Whole-number options get no slack.
        const SANE_Word slack = d.type == SANE_TYPE_FIXED ? kEdgeSlack : 0;
        // In 64 bits, adding the slack to either end cannot wrap.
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
    // Resolution, depth, preview and the edges change what Parameters returns, so the frontend is
    // told to ask again. The remaining values alter the picture but not its size or layout.
    switch (index) {
        case kDepth:
        case kResolution:
        case kPreview:
        case kTopLeftX:
        case kTopLeftY:
        case kBottomRightX:
        case kBottomRightY: info |= SANE_INFO_RELOAD_PARAMS; break;
        case kAutofocus:
            // Switches the focus position on or off, which is why the descriptors have to be
            // reloaded.
            UpdateDependents();
            info |= SANE_INFO_RELOAD_OPTIONS;
            break;
        // Choosing a position counts even if it equals the value already shown; until then Focus
        // leaves the scanner's focus alone.
        case kFocus: focusSet_ = true; break;
        default: break;
    }
    return SANE_STATUS_GOOD;
}

SANE_Status Options::SetString(SANE_Int index, const char* value, SANE_Int& info) {
    const SANE_Option_Descriptor& d = descriptors_[index];
    // A value longer than the option's size is not one of the listed names; never read past it.
    const std::size_t length = strnlen(value, static_cast<std::size_t>(d.size));
    // The size counts the terminating null, so a listed name is at least one shorter. Past this
    // check value is known to end within the size, which strcmp below relies on.
    if (length == static_cast<std::size_t>(d.size)) return SANE_STATUS_INVAL;
    std::size_t chosen = 0;
    while (d.constraint.string_list[chosen] != nullptr && std::strcmp(d.constraint.string_list[chosen], value) != 0) {
        ++chosen;
    }
    if (d.constraint.string_list[chosen] == nullptr) return SANE_STATUS_INVAL;
    // Has to be worked out before sourceIndex_ is overwritten. Choosing the current source again
    // keeps the window the user has set.
    const bool newSource = index == kSource && chosen != sourceIndex_;
    (index == kMode ? modeIndex_ : sourceIndex_) = chosen;
    // Comes before the window is reset, so that CoverWholeArea sees the new source's ranges.
    UpdateDependents();
    // Another source has another area: a window from the old one would cut its pages.
    if (newSource) CoverWholeArea();
    info |= SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS;
    return SANE_STATUS_GOOD;
}

// Collects the stored values into one request without changing any of them.
source::ScanSettings Options::Settings() const {
    source::ScanSettings settings;
    const ScanMode named = modes_[modeIndex_];
    // The depth list holds only the depths the mode has.
    settings.mode = source::ModeAtDepth(named, static_cast<std::uint32_t>(words_[kDepth])).value_or(named);
    // In the other modes the threshold stays absent, whatever value the inactive option still
    // holds.
    if (settings.mode == ScanMode::Lineart) settings.threshold = static_cast<std::uint8_t>(words_[kThreshold]);
    // Preview overrides the resolution only here, so switching it off brings back the one that was
    // chosen.
    settings.resolution = words_[kPreview] != SANE_FALSE ? catalogue_.NearestResolution(kPreviewResolution)
                                                         : static_cast<std::uint16_t>(words_[kResolution]);
    Span(words_[kTopLeftX], words_[kBottomRightX], xRange_, settings.area.left, settings.area.width);
    Span(words_[kTopLeftY], words_[kBottomRightY], yRange_, settings.area.top, settings.area.height);
    settings.source = Source();
    settings.brightness = source::kBrightness.ValueOfStep(words_[kBrightness]);
    settings.sharpness = source::kSharpness.ValueOfStep(words_[kSharpness]);
    // Rounding matters: gamma 2.2 is stored as 144179 and reads back as about 2.199997, so a plain
    // cast would give 219 instead of 220.
    settings.gammaX100 = static_cast<std::uint16_t>(std::lround(SANE_UNFIX(words_[kGamma]) * 100));
    settings.mirror = words_[kMirror] != SANE_FALSE;
    return settings;
}

// Autofocus wins over a chosen position. No value means that no focus step is asked for, either
// because the scanner has none or because the user has chosen nothing.
std::optional<source::FocusRequest> Options::Focus() const {
    if (!catalogue_.hasFocus) return std::nullopt;
    if (words_[kAutofocus] != SANE_FALSE) return source::FocusRequest{true, 0};
    if (focusSet_) return source::FocusRequest{false, words_[kFocus]};
    return std::nullopt;
}

// Worked out from the settings alone, so a frontend can ask at any time. The window is measured
// against the source's real area, not the rounded ranges, and a preview gives the size at preview
// resolution.
SANE_Parameters Options::Parameters() const {
    const source::ScanSettings settings = Settings();
    const source::ScanWindow window = source::ExpectedScanWindow(settings.area, SourceArea(), settings.resolution);
    return ParametersFor({window.widthPixels, window.heightPixels, source::PixelKindFor(settings.mode),
                          settings.resolution});
}

}  // namespace tarnwick::sane
