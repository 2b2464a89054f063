// The backend's options without a scanner: constraints, what a change reports back, values a
// frontend may get wrong, and the page the options ask for.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "options.h"

namespace tarnwick::sane {
namespace {

using source::ScanMode;
using source::ScanSource;

// An A4 flatbed (8.5 x 11.7 in) at 50-1200 dpi; the option unit as asked.
source::SettingsCatalogue Scanner(std::vector<ScanSource> sources = {ScanSource::Flatbed}, bool focus = false) {
    // Lengths are in hundredths of an inch, so 850 by 1170 stands for 8.5 by 11.7 in. The geometry
    // ranges checked further down follow from these numbers.
    source::SettingsCatalogue abilities;
    abilities.lowResolution = 50;
    abilities.highResolution = 1200;
    abilities.sources = std::move(sources);
    abilities.flatbedArea = {850, 1170};
    // A feeder as the second source takes 8.5 x 14 in; with another second source, or none, the
    // unit is 8 x 10 in. The size is tested first because sources[1] does not exist on a
    // flatbed-only scanner.
    abilities.optionArea = abilities.sources.size() > 1 && abilities.sources[1] == ScanSource::Adf
                               ? source::AreaSize{850, 1400}
                               : source::AreaSize{800, 1000};
    abilities.hasFocus = focus;
    return abilities;
}

// Reads a numeric option. The odd starting value shows up in the caller's comparison if Get fails
// without writing. A failure is recorded with EXPECT, since ASSERT cannot be used in a function
// that returns a value.
SANE_Word Word(const Options& options, SANE_Int index) {
    SANE_Word value = -12345;
    EXPECT_EQ(options.Get(index, &value), SANE_STATUS_GOOD) << "option " << index;
    return value;
}

// Reads a string option. Get is told no buffer length, so the 64 bytes must hold the longest
// string option; a longer one would overrun the array.
std::string Text(const Options& options, SANE_Int index) {
    char value[64] = {};
    EXPECT_EQ(options.Get(index, value), SANE_STATUS_GOOD) << "option " << index;
    return value;
}

// Sets a numeric option and returns the info flags, so that one call can check both status and
// flags. The -1 is no combination of flags used here: getting it back means that Set wrote no
// info.
SANE_Int SetWord(Options& options, SANE_Int index, SANE_Word value, SANE_Status expected = SANE_STATUS_GOOD) {
    SANE_Int info = -1;
    EXPECT_EQ(options.Set(index, &value, &info), expected) << "option " << index << " value " << value;
    return info;
}

// The text is passed as const, so Set cannot hand a changed value back through it; what was really
// stored has to be read with Text.
SANE_Int SetText(Options& options, SANE_Int index, const char* value, SANE_Status expected = SANE_STATUS_GOOD) {
    SANE_Int info = -1;
    EXPECT_EQ(options.Set(index, value, &info), expected) << "option " << index << " value " << value;
    return info;
}

// The index must be a valid one: Descriptor returns null outside 0 to kNumberOfOptions - 1, and
// the result is dereferenced unchecked.
bool Active(const Options& options, SANE_Int index) { return SANE_OPTION_IS_ACTIVE(options.Descriptor(index)->cap); }

// A SANE string list has no count and ends with a null pointer. The constraint is a union, so this
// may be called only for options whose constraint type is a string list.
std::vector<std::string> ListedNames(const SANE_Option_Descriptor& d) {
    std::vector<std::string> names;
    for (const SANE_String_Const* name = d.constraint.string_list; *name != nullptr; ++name) names.emplace_back(*name);
    return names;
}

// The first word of a SANE word list is the number of values after it: {2, 8, 16} gives the range
// from +1 to +3, hence 8 and 16. The braces pick the iterator constructor, because pointers do not
// convert to SANE_Word.
std::vector<SANE_Word> ListedWords(const SANE_Option_Descriptor& d) {
    return {d.constraint.word_list + 1, d.constraint.word_list + 1 + d.constraint.word_list[0]};
}

TEST(SaneOptions, DescriptorsCarryTheWellKnownNamesTypesAndUnits) {
    struct Expected {
        SANE_Int index;
        const char* name;
        SANE_Value_Type type;
        SANE_Unit unit;
        SANE_Constraint_Type constraint;
    };
    const Expected table[] = {
        {kMode, "mode", SANE_TYPE_STRING, SANE_UNIT_NONE, SANE_CONSTRAINT_STRING_LIST},
        {kDepth, "depth", SANE_TYPE_INT, SANE_UNIT_BIT, SANE_CONSTRAINT_WORD_LIST},
        {kResolution, "resolution", SANE_TYPE_INT, SANE_UNIT_DPI, SANE_CONSTRAINT_RANGE},
        {kSource, "source", SANE_TYPE_STRING, SANE_UNIT_NONE, SANE_CONSTRAINT_STRING_LIST},
        {kPreview, "preview", SANE_TYPE_BOOL, SANE_UNIT_NONE, SANE_CONSTRAINT_NONE},
        {kTopLeftX, "tl-x", SANE_TYPE_FIXED, SANE_UNIT_MM, SANE_CONSTRAINT_RANGE},
        {kTopLeftY, "tl-y", SANE_TYPE_FIXED, SANE_UNIT_MM, SANE_CONSTRAINT_RANGE},
        {kBottomRightX, "br-x", SANE_TYPE_FIXED, SANE_UNIT_MM, SANE_CONSTRAINT_RANGE},
        {kBottomRightY, "br-y", SANE_TYPE_FIXED, SANE_UNIT_MM, SANE_CONSTRAINT_RANGE},
        {kBrightness, "brightness", SANE_TYPE_INT, SANE_UNIT_NONE, SANE_CONSTRAINT_RANGE},
        {kSharpness, "sharpness", SANE_TYPE_INT, SANE_UNIT_NONE, SANE_CONSTRAINT_RANGE},
        {kThreshold, "threshold", SANE_TYPE_INT, SANE_UNIT_NONE, SANE_CONSTRAINT_RANGE},
        {kGamma, "analog-gamma", SANE_TYPE_FIXED, SANE_UNIT_NONE, SANE_CONSTRAINT_WORD_LIST},
        {kMirror, "mirror", SANE_TYPE_BOOL, SANE_UNIT_NONE, SANE_CONSTRAINT_NONE},
        {kAutofocus, "autofocus", SANE_TYPE_BOOL, SANE_UNIT_NONE, SANE_CONSTRAINT_NONE},
        {kFocus, "focus", SANE_TYPE_INT, SANE_UNIT_NONE, SANE_CONSTRAINT_RANGE},
    };
    // A flatbed without focus, so the focus options are checked here in their inactive state: they
    // keep their descriptors and indexes on a scanner that cannot use them.
    Options options(Scanner());
    // Option 0 holds the number of options, itself included, so the first index past the end
    // equals that number. Descriptor answers null there and for negative indexes.
    EXPECT_EQ(Word(options, kOptionCount), kNumberOfOptions);
    EXPECT_EQ(options.Descriptor(kNumberOfOptions), nullptr);
    EXPECT_EQ(options.Descriptor(-1), nullptr);
    for (const Expected& e : table) {
        const SANE_Option_Descriptor* d = options.Descriptor(e.index);
        // ASSERT ends the test here, since the lines below dereference the descriptor.
        ASSERT_NE(d, nullptr);
        EXPECT_STREQ(d->name, e.name);
        EXPECT_EQ(d->type, e.type) << e.name;
        EXPECT_EQ(d->unit, e.unit) << e.name;
        EXPECT_EQ(d->constraint_type, e.constraint) << e.name;
        // Settable is a separate capability from active: threshold and focus are inactive at this
        // point and still have to carry it.
        EXPECT_TRUE(SANE_OPTION_IS_SETTABLE(d->cap)) << e.name;
    }
    EXPECT_EQ(options.Descriptor(kResolution)->constraint.range->min, 50);
    EXPECT_EQ(options.Descriptor(kResolution)->constraint.range->max, 1200);
    // 8.5 in x 25.4 is 215.9 mm and 11.7 in x 25.4 is 297.18 mm. The tolerance is for SANE's fixed
    // point, which counts in 1/65536 mm and cannot hold either value exactly.
    EXPECT_NEAR(SANE_UNFIX(options.Descriptor(kBottomRightX)->constraint.range->max), 215.9, 0.001);
    EXPECT_NEAR(SANE_UNFIX(options.Descriptor(kBottomRightY)->constraint.range->max), 297.18, 0.001);
    EXPECT_EQ(ListedNames(*options.Descriptor(kMode)), (std::vector<std::string>{"Lineart", "Gray", "Color"}));
    EXPECT_EQ(ListedNames(*options.Descriptor(kSource)), (std::vector<std::string>{"Flatbed"}));
    // Defaults: colour at 300 dpi over the whole area, threshold and focus not in use.
    EXPECT_EQ(Text(options, kMode), "Color");
    EXPECT_EQ(Word(options, kResolution), 300);
    // The bottom-right corner starts at the very end of its range, compared as raw words, so no
    // rounding difference between value and limit is tolerated.
    EXPECT_EQ(Word(options, kBottomRightX), options.Descriptor(kBottomRightX)->constraint.range->max);
    EXPECT_FALSE(Active(options, kThreshold));
    EXPECT_FALSE(Active(options, kFocus));
    EXPECT_FALSE(Active(options, kAutofocus));
    EXPECT_FALSE(Active(options, kFocusGroup));
}

TEST(SaneOptions, ModeDecidesDepthsAndThreshold) {
    Options options(Scanner());
    EXPECT_EQ(ListedWords(*options.Descriptor(kDepth)), (std::vector<SANE_Word>{8, 16}));
    // A new depth changes the size of the page data but no descriptor, so the frontend is told to
    // reload the parameters only.
    EXPECT_EQ(SetWord(options, kDepth, 16), SANE_INFO_RELOAD_PARAMS);

    // A new mode replaces the depth list and switches the threshold on or off, so the descriptors
    // have to be reloaded as well.
    EXPECT_EQ(SetText(options, kMode, "Lineart"), SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS);
    EXPECT_EQ(ListedWords(*options.Descriptor(kDepth)), (std::vector<SANE_Word>{1}));
    // The 16 set above is not in the Lineart list, so the mode change itself has to move the depth
    // to 1; otherwise the option would hold a value its own constraint forbids.
    EXPECT_EQ(Word(options, kDepth), 1);
    EXPECT_TRUE(Active(options, kThreshold));
    // The threshold affects neither the descriptors nor the page size, hence no flags at all.
    EXPECT_EQ(SetWord(options, kThreshold, 200), 0);
    EXPECT_EQ(options.Settings().threshold, 200);

    SetText(options, kMode, "Gray");
    // Leaving Lineart gives 8 bits; the 16 chosen before it is not brought back.
    EXPECT_EQ(Word(options, kDepth), 8);
    EXPECT_FALSE(Active(options, kThreshold));
    // The 200 set in Lineart must not reach the scan settings of a mode that has no threshold.
    EXPECT_FALSE(options.Settings().threshold.has_value());
}

TEST(SaneOptions, ModeAndDepthMakeThePixelType) {
    struct Case {
        const char* mode;
        SANE_Word depth;
        ScanMode expected;
    };
    const Case table[] = {{"Lineart", 1, ScanMode::Lineart}, {"Gray", 8, ScanMode::Gray},
                          {"Gray", 16, ScanMode::Gray16},    {"Color", 8, ScanMode::Color},
                          {"Color", 16, ScanMode::Color48}};
    for (const Case& c : table) {
        Options options(Scanner());
        // The mode goes first because a depth is checked against the current mode's list: in the
        // default Color, a depth of 1 would be refused.
        SetText(options, kMode, c.mode);
        SetWord(options, kDepth, c.depth);
        EXPECT_EQ(options.Settings().mode, c.expected) << c.mode << " " << c.depth;
    }
}

TEST(SaneOptions, BadValuesAreRefusedAndChangeNothing) {
    struct Case {
        const char* what;
        SANE_Int index;
        std::vector<unsigned char> bytes;  // the value as the frontend's buffer holds it
    };
    // Copies the word in the machine's own byte order, as a frontend's SANE_Word lies in memory.
    auto word = [](SANE_Word w) {
        std::vector<unsigned char> bytes(sizeof w);
        std::memcpy(bytes.data(), &w, sizeof w);
        return bytes;
    };
    // The extra byte takes the terminating NUL along; without it the text cases would be refused
    // for the wrong reason.
    auto text = [](const char* t) { return std::vector<unsigned char>(t, t + std::strlen(t) + 1); };
    const Case table[] = {
        {"resolution below the range", kResolution, word(49)},
        {"resolution above the range", kResolution, word(1201)},
        {"geometry past the area", kBottomRightX, word(SANE_FIX(216.0))},
        {"negative geometry", kTopLeftY, word(SANE_FIX(-1.0))},
        {"brightness past its steps", kBrightness, word(4)},
        {"threshold while inactive", kThreshold, word(100)},
        {"focus on a scanner without", kFocus, word(0)},
        {"boolean neither true nor false", kMirror, word(2)},
        {"depth of another mode", kDepth, word(1)},
        {"depth above the list", kDepth, word(32)},
        {"gamma below the list", kGamma, word(SANE_FIX(0.5))},
        {"unknown mode", kMode, text("Sepia")},
        {"mode in the wrong case", kMode, text("color")},
        {"a number for a string option", kMode, word(8)},
        {"mode without its terminating NUL", kMode, std::vector<unsigned char>(64, 'C')},
        {"source the scanner lacks", kSource, text("ADF")},
        {"a group", kGeometryGroup, word(0)},
        {"the option count", kOptionCount, word(3)},
        {"index past the last option", kNumberOfOptions, word(0)},
        {"negative index", -1, word(0)},
    };
    for (const Case& c : table) {
        // Each case gets fresh options, so a value wrongly accepted in one row cannot disturb the
        // next.
        Options options(Scanner());
        const source::ScanSettings before = options.Settings();
        // A refused Set must leave info alone too, and the unusual number makes any write to it
        // visible.
        SANE_Int info = 12345;
        std::vector<unsigned char> buffer = c.bytes;
        // Padding with zeros to 64 bytes lets Set read a whole string option without leaving the
        // vector, even when the row holds a four-byte number. The row without a NUL already fills
        // all 64 bytes, so padding gives it no terminator.
        buffer.resize(std::max<std::size_t>(buffer.size(), 64));
        EXPECT_EQ(options.Set(c.index, buffer.data(), &info), SANE_STATUS_INVAL) << c.what;
        EXPECT_EQ(info, 12345) << c.what;
        const source::ScanSettings after = options.Settings();
        EXPECT_EQ(after.mode, before.mode) << c.what;
        EXPECT_EQ(after.resolution, before.resolution) << c.what;
        EXPECT_EQ(after.area.width, before.area.width) << c.what;
        EXPECT_EQ(after.area.top, before.area.top) << c.what;
        EXPECT_EQ(after.brightness, before.brightness) << c.what;
        EXPECT_EQ(after.mirror, before.mirror) << c.what;
        EXPECT_EQ(after.gammaX100, before.gammaX100) << c.what;
    }
    Options options(Scanner());
    // A null value is refused for reading and writing alike, although the option itself is valid
    // and active.
    EXPECT_EQ(options.Set(kResolution, nullptr, nullptr), SANE_STATUS_INVAL);
    EXPECT_EQ(options.Get(kResolution, nullptr), SANE_STATUS_INVAL);
    SANE_Word ignored = 0;
    // A group has no value, and an inactive option cannot be read any more than set, so Get
    // refuses both.
    EXPECT_EQ(options.Get(kStandardGroup, &ignored), SANE_STATUS_INVAL);
    EXPECT_EQ(options.Get(kThreshold, &ignored), SANE_STATUS_INVAL);
    EXPECT_EQ(options.Get(kNumberOfOptions, &ignored), SANE_STATUS_INVAL);
}

TEST(SaneOptions, ListedValuesBetweenStepsAreRoundedAndReportedInexact) {
    Options options(Scanner());
    // 2.0 is not in the list but lies within its ends, so it is moved to a listed value instead of
    // refused. Here it goes up to 2.2, while 2.9 below goes down to 2.8.
    EXPECT_EQ(SetWord(options, kGamma, SANE_FIX(2.0)), SANE_INFO_INEXACT);
    EXPECT_EQ(Word(options, kGamma), SANE_FIX(2.2));
    // The settings hold gamma in hundredths and must show the rounded value, not the one asked
    // for.
    EXPECT_EQ(options.Settings().gammaX100, 220);
    EXPECT_EQ(SetWord(options, kGamma, SANE_FIX(2.9)), SANE_INFO_INEXACT);
    EXPECT_EQ(options.Settings().gammaX100, 280);
    // A value that is in the list is taken as it is, so nothing is reported.
    EXPECT_EQ(SetWord(options, kGamma, SANE_FIX(3.0)), 0);
    EXPECT_EQ(options.Settings().gammaX100, 300);
    // 12 is as far from 8 as from 16 and goes to the lower one. The two flags are independent and
    // arrive combined.
    EXPECT_EQ(SetWord(options, kDepth, 12), SANE_INFO_INEXACT | SANE_INFO_RELOAD_PARAMS);
    EXPECT_EQ(Word(options, kDepth), 8);
}

TEST(SaneOptions, SourcesFollowTheOptionUnitAndSetTheGeometryRanges) {
    Options withFeeder(Scanner({ScanSource::Flatbed, ScanSource::Adf}));
    EXPECT_EQ(ListedNames(*withFeeder.Descriptor(kSource)), (std::vector<std::string>{"Flatbed", "ADF"}));
    EXPECT_EQ(SetText(withFeeder, kSource, "ADF"), SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS);
    EXPECT_EQ(withFeeder.Settings().source, ScanSource::Adf);
    // The range follows the chosen source: 14 in x 25.4 is 355.6 mm, against 297.18 mm on the
    // flatbed.
    EXPECT_NEAR(SANE_UNFIX(withFeeder.Descriptor(kBottomRightY)->constraint.range->max), 355.6, 0.001);

    // The window follows the feeder's whole area, not the flatbed's page.
    EXPECT_EQ(Word(withFeeder, kBottomRightY), withFeeder.Descriptor(kBottomRightY)->constraint.range->max);
    // A side that spans the whole area is left without a value in the settings rather than given
    // as a length.
    EXPECT_FALSE(withFeeder.Settings().area.height.has_value());

    Options withTpu(Scanner({ScanSource::Flatbed, ScanSource::Transparency}));
    EXPECT_EQ(ListedNames(*withTpu.Descriptor(kSource)), (std::vector<std::string>{"Flatbed", "Transparency"}));
    SetText(withTpu, kSource, "Transparency");
    // The window covers the smaller unit's whole area.
    EXPECT_NEAR(SANE_UNFIX(Word(withTpu, kBottomRightX)), 8 * 25.4, 0.001);
    // The unit's 10 in are shorter than the flatbed's 11.7, so a window kept from the flatbed
    // would reach past its edge.
    EXPECT_NEAR(SANE_UNFIX(Word(withTpu, kBottomRightY)), 10 * 25.4, 0.001);
    EXPECT_FALSE(withTpu.Settings().area.width.has_value());
}

TEST(SaneOptions, ParametersMatchTheWindowAtTheResolution) {
    struct Case {
        const char* mode;
        SANE_Word depth;
        SANE_Frame format;
        SANE_Int bytesPerLine;
    };
    // The whole A4 flatbed at 300 dpi: 2550 x 3510 pixels.
    const Case table[] = {{"Lineart", 1, SANE_FRAME_GRAY, 319},
                          {"Gray", 8, SANE_FRAME_GRAY, 2550},
                          {"Gray", 16, SANE_FRAME_GRAY, 5100},
                          {"Color", 8, SANE_FRAME_RGB, 7650},
                          {"Color", 16, SANE_FRAME_RGB, 15300}};
    // 8.5 and 11.7 in at 300 dpi are 2550 and 3510 pixels. Lineart packs eight pixels to a byte
    // and rounds up: 2550 / 8 = 318.75 makes 319. Sixteen bits double the line and RGB triples it,
    // so Color at 16 is 2550 x 3 x 2 = 15300.
    for (const Case& c : table) {
        Options options(Scanner());
        SetText(options, kMode, c.mode);
        SetWord(options, kDepth, c.depth);
        const SANE_Parameters p = options.Parameters();
        EXPECT_EQ(p.format, c.format) << c.mode;
        EXPECT_EQ(p.last_frame, SANE_TRUE);
        EXPECT_EQ(p.depth, c.depth) << c.mode;
        EXPECT_EQ(p.pixels_per_line, 2550) << c.mode;
        EXPECT_EQ(p.lines, 3510) << c.mode;
        EXPECT_EQ(p.bytes_per_line, c.bytesPerLine) << c.mode;
    }
    // A window given from bottom-right to top-left is the same window; preview scans at 75 dpi.
    Options options(Scanner());
    // The left edge now lies right of the right edge to come. Each edge is set on its own, so Set
    // has to accept a reversed window; the corners are put in order only when the page is worked
    // out.
    SetWord(options, kTopLeftX, SANE_FIX(50.8));
    SetWord(options, kBottomRightX, SANE_FIX(25.4));
    SetWord(options, kTopLeftY, SANE_FIX(25.4));
    SetWord(options, kBottomRightY, SANE_FIX(76.2));
    SANE_Parameters p = options.Parameters();
    // From 25.4 to 50.8 mm is one inch, 300 pixels; from 25.4 to 76.2 mm is two, 600 lines.
    EXPECT_EQ(p.pixels_per_line, 300);
    EXPECT_EQ(p.lines, 600);
    EXPECT_EQ(SetWord(options, kPreview, SANE_TRUE), SANE_INFO_RELOAD_PARAMS);
    p = options.Parameters();
    // The same one by two inches at 75 dpi. The resolution option was not touched: preview
    // overrides it.
    EXPECT_EQ(p.pixels_per_line, 75);
    EXPECT_EQ(p.lines, 150);
}

TEST(SaneOptions, AnEmptyWindowStillHasItsBestEstimate) {
    struct Case {
        const char* what;
        double left, top, right, bottom;  // mm
        SANE_Int pixels, lines;
    };
    // At 300 dpi; 25.4 mm is 300 pixels.
    const Case table[] = {{"no width", 50.8, 25.4, 50.8, 76.2, 0, 600},
                          {"no height", 25.4, 76.2, 50.8, 76.2, 300, 0},
                          {"neither", 25.4, 25.4, 25.4, 25.4, 0, 0}};
    for (const Case& c : table) {
        Options options(Scanner());
        // Gray at 8 bits has one byte per pixel, which is why the pixel count can serve as the
        // expected bytes per line.
        SetText(options, kMode, "Gray");
        SetWord(options, kTopLeftX, SANE_FIX(c.left));
        SetWord(options, kTopLeftY, SANE_FIX(c.top));
        SetWord(options, kBottomRightX, SANE_FIX(c.right));
        SetWord(options, kBottomRightY, SANE_FIX(c.bottom));
        const SANE_Parameters p = options.Parameters();
        EXPECT_EQ(p.format, SANE_FRAME_GRAY) << c.what;
        EXPECT_EQ(p.depth, 8) << c.what;
        // An empty side must stay 0 and not be mistaken for the whole area, which the settings
        // express by a missing value. The other side keeps its real size.
        EXPECT_EQ(p.pixels_per_line, c.pixels) << c.what;
        EXPECT_EQ(p.bytes_per_line, c.pixels) << c.what;
        EXPECT_EQ(p.lines, c.lines) << c.what;
    }
}

TEST(SaneOptions, ToneValuesBecomeTheDriversSteps) {
    Options options(Scanner());
    SetWord(options, kBrightness, -3);
    SetWord(options, kSharpness, 2);
    SetWord(options, kMirror, SANE_TRUE);
    const source::ScanSettings settings = options.Settings();
    // The settings use a finer scale than the option, and the division brings the step back. It
    // truncates towards zero, so -3 stands for anything from -999 to -1331, and a sharpness of 2
    // for 1000 to 1499.
    EXPECT_EQ(settings.brightness / 333, -3);
    EXPECT_EQ(settings.sharpness / 500, 2);
    EXPECT_TRUE(settings.mirror);
}

TEST(SaneOptions, FocusOnlyWhereTheScannerHasIt) {
    Options options(Scanner({ScanSource::Flatbed}, true));
    EXPECT_TRUE(Active(options, kAutofocus));
    EXPECT_TRUE(Active(options, kFocus));
    // Having focus is not the same as asking for it: until one of the two options is set, no focus
    // is requested.
    EXPECT_FALSE(options.Focus().has_value());
    SetWord(options, kFocus, -20);
    ASSERT_TRUE(options.Focus().has_value());
    EXPECT_FALSE(options.Focus()->automatic);
    EXPECT_EQ(options.Focus()->position, -20);
    // Automatic focus makes the manual position inactive, which changes a descriptor but not the
    // page, so only the options need reloading.
    EXPECT_EQ(SetWord(options, kAutofocus, SANE_TRUE), SANE_INFO_RELOAD_OPTIONS);
    EXPECT_FALSE(Active(options, kFocus));
    // The -20 set before is still no reason for a manual focus: automatic takes precedence.
    EXPECT_TRUE(options.Focus()->automatic);
    // Whoever asks for it learns that the measurement cannot be interrupted.
    EXPECT_NE(std::string(options.Descriptor(kAutofocus)->desc).find("cannot be interrupted"), std::string::npos);
}

// The focus positions offered are those the scanner takes: 191 would be sent as 0xFF, the code
// that asks for an automatic focus run.
TEST(SaneOptions, FocusRangeStopsBelowTheAutomaticCode) {
    Options options(Scanner({ScanSource::Flatbed}, true));
    const SANE_Range* range = options.Descriptor(kFocus)->constraint.range;
    // The code for 191 being 0xFF, or 255, positions are sent with 64 added: -64 becomes 0 and 190
    // becomes 254, the last value before the automatic code.
    EXPECT_EQ(range->min, -64);
    EXPECT_EQ(range->max, 190);
    // One step too far is refused outright, not pulled back to 190 as the geometry options do with
    // a tiny overshoot.
    SetWord(options, kFocus, 191, SANE_STATUS_INVAL);
}

// Scanners without a mirror command refuse a mirrored page, so the option is not offered there.
TEST(SaneOptions, MirrorOnlyWhereTheScannerCanMirror) {
    source::SettingsCatalogue abilities = Scanner();
    // Scanner leaves canMirror as the catalogue sets it, and the option is active then. The
    // temporary Options lives to the end of the statement, long enough for its descriptor to be
    // read.
    EXPECT_TRUE(Active(Options(abilities), kMirror));
    abilities.canMirror = false;
    Options options(abilities);
    EXPECT_FALSE(Active(options, kMirror));
    SetWord(options, kMirror, SANE_TRUE, SANE_STATUS_INVAL);
    // The refused value must not linger and reach the settings of a scanner that would reject the
    // page.
    EXPECT_FALSE(options.Settings().mirror);
}

// A window chosen on one source is not what the next source's pages need: every source change
// starts from the new source's whole area; choosing the source already chosen keeps the window.
TEST(SaneOptions, AnotherSourceTakesItsWholeArea) {
    Options options(Scanner({ScanSource::Flatbed, ScanSource::Adf}));
    SetWord(options, kTopLeftX, SANE_FIX(10.0));
    SetWord(options, kBottomRightY, SANE_FIX(100.0));
    // The flatbed is already the source, so this is the case that must not reset the window.
    SetText(options, kSource, "Flatbed");
    EXPECT_EQ(Word(options, kTopLeftX), SANE_FIX(10.0));
    EXPECT_EQ(Word(options, kBottomRightY), SANE_FIX(100.0));

    EXPECT_EQ(SetText(options, kSource, "ADF"), SANE_INFO_RELOAD_OPTIONS | SANE_INFO_RELOAD_PARAMS);
    // The 10 mm left edge from the flatbed has to be gone, not only the bottom edge widened.
    for (SANE_Int index : {kTopLeftX, kTopLeftY}) EXPECT_EQ(Word(options, index), 0) << index;
    for (SANE_Int index : {kBottomRightX, kBottomRightY}) {
        EXPECT_EQ(Word(options, index), options.Descriptor(index)->constraint.range->max) << index;
    }
    const SANE_Parameters feeder = options.Parameters();
    EXPECT_EQ(feeder.pixels_per_line, 2550);
    EXPECT_EQ(feeder.lines, 4200);  // 14 in at 300 dpi

    // 300 mm fits the feeder but lies beyond the flatbed's 297.18 mm, so keeping it on the way
    // back would leave a value outside the new range.
    SetWord(options, kBottomRightY, SANE_FIX(300.0));
    SetText(options, kSource, "Flatbed");
    EXPECT_EQ(Word(options, kBottomRightY), options.Descriptor(kBottomRightY)->constraint.range->max);
    EXPECT_EQ(options.Parameters().lines, 3510);
}

// Frontends round millimetres their own way: the range holds the area's edge however it is
// rounded, and a value a rounding step outside is taken as the edge, reported inexact.
struct EdgeCase {
    // Becomes part of the test's name, so it must be unique and made of letters and digits only.
    const char* name;
    SANE_Int index;
    SANE_Word value;  // on the legal-size feeder: 215.9 x 355.6 mm
    SANE_Status status;
    // This and the stored word count only for accepted values; the refused rows fill them with 0,
    // which is not compared.
    SANE_Int info;
    SANE_Word stored;
};

// Carries no state of its own: every row of the table runs as a separate test with new options.
class GeometryEdges : public testing::TestWithParam<EdgeCase> {};

// Sets one edge on the feeder and checks status, flags and stored word. The limits are rounded up
// to whole words, so 23304602 and 14149223 are still inside. 300 words more is about 0.005 mm and
// is pulled back to the edge, while a whole millimetre is refused.
TEST_P(GeometryEdges, ValuesAtTheEdgeAreTakenAndFarOnesRefused) {
    const EdgeCase& c = GetParam();
    Options options(Scanner({ScanSource::Flatbed, ScanSource::Adf}));
    // The source comes first, because changing it resets the window and replaces the ranges the
    // values are measured against.
    SetText(options, kSource, "ADF");
    const SANE_Word before = Word(options, c.index);
    SANE_Int info = -1;
    EXPECT_EQ(options.Set(c.index, &c.value, &info), c.status);
    if (c.status == SANE_STATUS_GOOD) {
        EXPECT_EQ(info, c.info);
        EXPECT_EQ(Word(options, c.index), c.stored);
    } else {
        // Refusal leaves both the caller's info and the previous edge as they were.
        EXPECT_EQ(info, -1);
        EXPECT_EQ(Word(options, c.index), before);
    }
}

// 355.6 mm is 23304601.6 in SANE's fixed point: a frontend that rounds sends 23304602, one that
// truncates 23304601; 215.9 mm is 14149222.4.
INSTANTIATE_TEST_SUITE_P(
    Table, GeometryEdges,
    ::testing::Values(
        EdgeCase{"BottomRoundedToNearest", kBottomRightY, 23304602, SANE_STATUS_GOOD, SANE_INFO_RELOAD_PARAMS,
                 23304602},
        EdgeCase{"BottomTruncated", kBottomRightY, 23304601, SANE_STATUS_GOOD, SANE_INFO_RELOAD_PARAMS, 23304601},
        EdgeCase{"RightRoundedUp", kBottomRightX, 14149223, SANE_STATUS_GOOD, SANE_INFO_RELOAD_PARAMS, 14149223},
        EdgeCase{"BottomARoundingStepOut", kBottomRightY, 23304602 + 300, SANE_STATUS_GOOD,
                 SANE_INFO_RELOAD_PARAMS | SANE_INFO_INEXACT, 23304602},
        EdgeCase{"LeftARoundingStepBelowZero", kTopLeftX, -300, SANE_STATUS_GOOD,
                 SANE_INFO_RELOAD_PARAMS | SANE_INFO_INEXACT, 0},
        EdgeCase{"BottomAMillimetreOut", kBottomRightY, SANE_FIX(356.6), SANE_STATUS_INVAL, 0, 0},
        EdgeCase{"TopAMillimetreBelowZero", kTopLeftY, SANE_FIX(-1.0), SANE_STATUS_INVAL, 0, 0}),
    [](const testing::TestParamInfo<EdgeCase>& info) { return std::string(info.param.name); });

TEST(SaneOptions, AWindowToTheEdgeAsAFrontendRoundsItIsTheWholeArea) {
    Options options(Scanner({ScanSource::Flatbed, ScanSource::Adf}));
    SetText(options, kSource, "ADF");
    // Shortens the window first; the feeder starts with its whole area, so without this step the
    // checks below would pass even if the next call did nothing.
    SetWord(options, kBottomRightY, SANE_FIX(100.0));
    SetWord(options, kBottomRightY, 23304602);
    // The range's end is a rounded 355.6 mm, yet it must count as the full length: no height is
    // given, and the page has 14 x 300 = 4200 lines.
    EXPECT_FALSE(options.Settings().area.height.has_value());
    EXPECT_EQ(options.Parameters().lines, 4200);
}

// Frontends show the well-known options of the standard group in their main window and the
// groups as the descriptors give them: each option belongs to the group before it.
TEST(SaneOptions, OptionsAreGroupedAsFrontendsExpect) {
    using Grouped = std::vector<std::pair<std::string, std::string>>;  // option name, group title
    // The pairs are compared in sequence, so the table fixes the order of the options as well as
    // their groups.
    const Grouped expected = {
        {"mode", "Scan mode"},           {"depth", "Scan mode"},       {"resolution", "Scan mode"},
        {"source", "Scan mode"},         {"preview", "Scan mode"},     {"tl-x", "Geometry"},
        {"tl-y", "Geometry"},            {"br-x", "Geometry"},         {"br-y", "Geometry"},
        {"brightness", "Enhancement"},   {"sharpness", "Enhancement"}, {"threshold", "Enhancement"},
        {"analog-gamma", "Enhancement"}, {"mirror", "Enhancement"},    {"autofocus", "Focus"},
        {"focus", "Focus"}};
    Options options(Scanner({ScanSource::Flatbed}, true));
    Grouped grouped;
    std::string group;
    std::vector<std::string> names;
    // Starts at 1 because option 0, the count, stands before the first group and belongs to none.
    for (SANE_Int index = 1; index < kNumberOfOptions; ++index) {
        const SANE_Option_Descriptor& d = *options.Descriptor(index);
        names.emplace_back(d.name);
        if (d.type == SANE_TYPE_GROUP) {
            // The title stays in force until the next group descriptor; SANE has no other link
            // between an option and its group.
            group = d.title;
        } else {
            ASSERT_FALSE(group.empty()) << d.name << " comes before any group";
            grouped.emplace_back(d.name, group);
        }
    }
    EXPECT_EQ(grouped, expected);
    // Frontends find options by name: no two share one, groups included.
    std::sort(names.begin(), names.end());
    // Sorting brings equal names together, so finding no equal neighbours proves them all
    // different. Two groups with empty names would fail here too.
    EXPECT_EQ(std::adjacent_find(names.begin(), names.end()), names.end());
}

}  // namespace
}  // namespace tarnwick::sane
