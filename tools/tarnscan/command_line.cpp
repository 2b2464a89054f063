/*
 * Turns the argument list into a set of options, and supplies the warnings, format choice and help
 * text that go with them. A table ties each option name to a handler; the long and short parsers
 * look up the entry, decide where its value comes from and call the handler, which stores the
 * value or fills in the error. Reading stops at the first error. Checks that involve several
 * options wait until every argument has been read, so they do not depend on the order of the
 * arguments. Many names and ranges come from the settings catalogue, which parsing and help both
 * read.
 */
#include "command_line.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <charconv>
#include <cmath>
#include <string>

#include "driver_library.h"
#include "profile.h"
#include "settings_catalogue.h"
#include "units.h"
#include "usb_scanners.h"

namespace tarnscan {

namespace {

namespace catalogue = tarnwick::source;

// Optional means that a value counts only when attached to the option; the following argument is
// never taken for it.
enum class ArgumentKind { None, Required, Optional };

using Handler = bool (*)(CommandLine&, std::string_view value, std::string& error);

struct OptionEntry {
    char shortName;  // 0: long form only
    // Empty for an option that has a short form only, such as -l.
    std::string_view longName;
    ArgumentKind argument;
    Handler apply;
};

bool EqualsIgnoringCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        // The casts matter: std::tolower is undefined for a negative char other than EOF, which
        // bytes above 127 can be where char is signed.
        if (std::tolower(static_cast<unsigned char>(a[i])) != std::tolower(static_cast<unsigned char>(b[i]))) {
            return false;
        }
    }
    return true;
}

bool StartsWithIgnoringCase(std::string_view text, std::string_view prefix) {
    return text.size() >= prefix.size() && EqualsIgnoringCase(text.substr(0, prefix.size()), prefix);
}

// A value named exactly, or by an abbreviation that fits only one name (case-insensitive).
template <typename Value, typename Choices>
bool MatchChoice(std::string_view text, const Choices& choices, std::string_view what, Value& result,
                 std::string& error) {
    const std::pair<std::string_view, Value>* match = nullptr;
    int prefixMatches = 0;
    for (const auto& choice : choices) {
        // An exact name wins at once, even if it also begins a longer name in the list or an
        // earlier choice has already matched as a prefix.
        if (EqualsIgnoringCase(text, choice.first)) {
            result = choice.second;
            return true;
        }
        // Empty text would be a prefix of every name, so it is left out and ends as "unknown"
        // instead of "ambiguous". Among the formats, "t" fits only tiff, while "p" fits pnm, png
        // and pdf and is refused.
        if (!text.empty() && StartsWithIgnoringCase(choice.first, text)) {
            match = &choice;
            ++prefixMatches;
        }
    }
    if (prefixMatches == 1) {
        result = match->second;
        return true;
    }
    std::string names;
    for (const auto& choice : choices) names += (names.empty() ? "" : "|") + std::string(choice.first);
    error = std::string(prefixMatches > 1 ? "ambiguous " : "unknown ") + std::string(what) + " '" +
            std::string(text) + "' (choose " + names + ")";
    return false;
}

template <typename Integer>
bool ParseInteger(std::string_view text, Integer& value) {
    // from_chars skips no spaces and takes no plus sign, and a number too large for the type sets
    // ec instead of wrapping. The end test refuses trailing text: "12x" fails, although value has
    // then already been set to 12.
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

template <typename Integer>
bool ParseIntegerIn(std::string_view text, Integer low, Integer high, std::string_view what, Integer& value,
                    std::string& error) {
    // The number is read straight into the caller's variable before the range is checked, so a
    // refused value can remain there. Callers must go by the return value. Text such as "300" for
    // a uint8_t already fails in ParseInteger and gets the same message.
    if (ParseInteger(text, value) && value >= low && value <= high) return true;
    error = std::string(what) + " must be a whole number from " + std::to_string(low) + " to " +
            std::to_string(high) + ", not '" + std::string(text) + "'";
    return false;
}

// Millimetres in a unit: "mm" (also a plain number), "cm" or "in".
constexpr std::array<std::pair<std::string_view, double>, 3> kLengthUnits{
    {{"mm", 1.0}, {"cm", 10.0}, {"in", catalogue::kMillimetresPerInch}}};

bool ParseMillimetres(std::string_view text, bool mayBeZero, std::string_view what, std::optional<double>& value,
                      std::string& error) {
    // Stays 1 when no unit is found, so a plain number counts as millimetres.
    double scale = 1.0;
    std::string_view number = text;
    for (const auto& [unit, millimetres] : kLengthUnits) {
        // The text must be longer than the unit, so a bare "mm" is not stripped to nothing but
        // fails as a number. "1.5cm" leaves "1.5" with scale 10 and gives 15 mm; in "10 mm" the
        // space stays behind and makes the number invalid.
        if (number.size() > unit.size() && EqualsIgnoringCase(number.substr(number.size() - unit.size()), unit)) {
            number.remove_suffix(unit.size());
            scale = millimetres;
            break;
        }
    }
    double length = 0;
    auto [end, ec] = std::from_chars(number.data(), number.data() + number.size(), length);
    // from_chars also reads "inf" and "nan", hence the isfinite test. The sign is tested before
    // scaling, which is enough because the scales are positive.
    const bool valid = ec == std::errc() && end == number.data() + number.size() && !number.empty() &&
                       std::isfinite(length) && (mayBeZero ? length >= 0 : length > 0);
    if (!valid) {
        error = std::string(what) + " must be " + (mayBeZero ? "zero or more" : "more than zero") +
                " millimetres (or a length with mm, cm or in), not '" + std::string(text) + "'";
        return false;
    }
    value = length * scale;
    return true;
}

// The catalogue's modes and sources as --mode and --source name them.
const std::vector<std::pair<std::string_view, ScanMode>>& ModeChoices() {
    // Built once, on the first call, and kept for the life of the program, so the returned
    // reference stays valid. A mode added to the catalogue is accepted by --mode with no change
    // here.
    static const auto choices = [] {
        std::vector<std::pair<std::string_view, ScanMode>> modes;
        for (const catalogue::ModeChoice& choice : catalogue::kModeChoices) {
            modes.emplace_back(choice.name, choice.mode);
        }
        return modes;
    }();
    return choices;
}

const std::vector<std::pair<std::string_view, ScanSource>>& SourceChoices() {
    static const auto choices = [] {
        std::vector<std::pair<std::string_view, ScanSource>> sources;
        for (ScanSource source : catalogue::kAllSources) sources.emplace_back(catalogue::SourceName(source), source);
        return sources;
    }();
    return choices;
}

// A setting's whole-number range from the catalogue, with the option's name for the message.
template <typename Integer>
bool ParseIntegerIn(std::string_view text, catalogue::IntegerRange range, std::string_view what, Integer& value,
                    std::string& error) {
    // The bounds are converted to the target's type, so the catalogue's range has to fit it; a
    // bound outside the type would be changed by the cast and the check would use the wrong limit.
    return ParseIntegerIn<Integer>(text, static_cast<Integer>(range.low), static_cast<Integer>(range.high), what, value,
                                   error);
}

constexpr std::array<std::pair<std::string_view, ImageFileFormat>, 5> kFormats{{
    {"pnm", ImageFileFormat::Pnm},
    {"png", ImageFileFormat::Png},
    {"tiff", ImageFileFormat::Tiff},
    {"jpeg", ImageFileFormat::Jpeg},
    {"pdf", ImageFileFormat::Pdf},
}};

constexpr std::array<std::pair<std::string_view, PdfPages>, 2> kPdfPages{{
    {"lossless", PdfPages::Lossless},
    {"jpeg", PdfPages::Jpeg},
}};

bool SetResolution(CommandLine& o, std::string_view v, std::string& error) {
    // Only text longer than the suffix is cut: "300dpi" becomes "300", while a bare "dpi" remains
    // and is refused as a number.
    if (v.size() > 3 && EqualsIgnoringCase(v.substr(v.size() - 3), "dpi")) v.remove_suffix(3);
    o.resolutionGiven = true;
    // The limits are those of a nonzero uint16_t; whether a scanner offers the resolution is not
    // decided here.
    return ParseIntegerIn<std::uint16_t>(v, 1, 65535, "--resolution", o.settings.resolution, error);
}

bool SetGamma(CommandLine& o, std::string_view v, std::string& error) {
    // Any value but the listed ones would silently become 2.2.
    double gamma = 0;
    auto [end, ec] = std::from_chars(v.data(), v.data() + v.size(), gamma);
    if (ec == std::errc() && end == v.data() + v.size()) {
        // What gets stored is the catalogue's integer for the curve, not the parsed double, so
        // later code need not compare floating-point values.
        if (const std::optional<std::uint16_t> listed = catalogue::ListedGamma(gamma)) {
            o.settings.gammaX100 = *listed;
            o.gammaGiven = true;
            return true;
        }
    }
    error = "--gamma must be one of " + GammaList(", ") + " (the scanner's curves), not '" + std::string(v) + "'";
    return false;
}

// The mode --mode and --depth name together.
bool ApplyDepth(std::uint32_t depth, ScanMode& mode, std::string& error) {
    // mode is both the input and the result, and changes only on success; a depth that does not
    // fit leaves the mode from --mode in place.
    if (const std::optional<ScanMode> atDepth = catalogue::ModeAtDepth(mode, depth)) {
        mode = *atDepth;
        return true;
    }
    error = "--depth " + std::to_string(depth) + " does not go with this mode (Lineart: 1; Gray and Color: 8 or 16; " +
            "Gray16 and Color48: 16)";
    return false;
}

bool SetFocus(CommandLine& o, std::string_view v, std::string& error) {
    // Filled from scratch and stored only when valid, so a second --focus replaces the first
    // completely: a position given after "auto" does not inherit the automatic flag.
    FocusRequest focus;
    if (EqualsIgnoringCase(v, "auto")) {
        focus.automatic = true;
    } else if (!ParseIntegerIn<std::int32_t>(v, catalogue::kFocusRange, "--focus (auto or a position)", focus.position,
                                             error)) {
        return false;
    }
    o.focus = focus;
    return true;
}

// The lower limit is a parameter because the two callers differ: numbering may start at 0, but a
// step of 0 would give every page the same number.
bool SetBatchNumber(std::string_view v, std::string_view what, std::uint32_t low, std::uint32_t& target,
                    std::string& error) {
    return ParseIntegerIn<std::uint32_t>(v, low, 1000000, what, target, error);
}

// Lookup takes the first entry with a given letter, so short names must be unique. Handlers run in
// the order of the arguments, which lets a later option override an earlier one that writes the
// same field. The simple flags return the assignment itself, which sets the flag and reports
// success in one expression.
const std::array<OptionEntry, 38> kOptions{{
    {'h', "help", ArgumentKind::None, [](CommandLine& o, std::string_view, std::string&) { return o.help = true; }},
    {'V', "version", ArgumentKind::None, [](CommandLine& o, std::string_view, std::string&) { return o.version = true; }},
    {'v', "verbose", ArgumentKind::None, [](CommandLine& o, std::string_view, std::string&) { return o.verbose = true; }},
    {'f', "formatted-device-list", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string&) {
         // Giving a format also asks for the list, so -f works without -L. The format text is
         // stored as it is; its % codes are not checked here.
         o.listDevices = true;
         o.deviceListFormat = std::string(v);
         return true;
     }},
    {'B', "buffer-size", ArgumentKind::Optional,
     [](CommandLine&, std::string_view v, std::string& e) {
         // Taken for the scripts of other scanning programs; the page reader sizes its own buffer.
         std::uint32_t kilobytes = 0;
         // The number is parsed only to refuse nonsense and is then dropped; without a value there
         // is nothing to check.
         if (v.empty() || ParseInteger(v, kilobytes)) return true;
         e = "--buffer-size takes a whole number of kilobytes, not '" + std::string(v) + "'";
         return false;
     }},
    {0, "pdf-pages", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         return MatchChoice(v, kPdfPages, "PDF page storage", o.pdfPages, e);
     }},
    {0, "batch-print", ArgumentKind::None,
     [](CommandLine& o, std::string_view, std::string&) { return o.batchPrint = true; }},
    {'L', "list-devices", ArgumentKind::None,
     [](CommandLine& o, std::string_view, std::string&) { return o.listDevices = true; }},
    {0, "info", ArgumentKind::None, [](CommandLine& o, std::string_view, std::string&) { return o.info = true; }},
    {'A', "all-options", ArgumentKind::None,
     [](CommandLine& o, std::string_view, std::string&) { return o.allOptions = true; }},
    {'n', "dont-scan", ArgumentKind::None,
     [](CommandLine& o, std::string_view, std::string&) { return o.dontScan = true; }},
    {0, "depth", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         std::uint32_t depth = 0;
         if (!ParseInteger(v, depth) || (depth != 1 && depth != 8 && depth != 16)) {
             e = "--depth must be 1, 8 or 16, not '" + std::string(v) + "'";
             return false;
         }
         // Only held here, since applying it at once would use the default mode whenever --mode
         // comes later: "--depth 16 --mode Gray" has to mean the same as the reverse.
         o.depth = depth;
         return true;
     }},
    {0, "batch-start", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         return SetBatchNumber(v, "--batch-start", 0, o.batchStart, e);
     }},
    {0, "batch-increment", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         return SetBatchNumber(v, "--batch-increment", 1, o.batchIncrement, e);
     }},
    {0, "batch-double", ArgumentKind::None,
     [](CommandLine& o, std::string_view, std::string&) {
         // Writes the same field as --batch-increment, so whichever of the two comes last decides
         // the step.
         o.batchIncrement = 2;
         return true;
     }},
    {0, "batch-prompt", ArgumentKind::None,
     [](CommandLine& o, std::string_view, std::string&) { return o.batchPrompt = true; }},
    {0, "paper-size", ArgumentKind::None,
     [](CommandLine& o, std::string_view, std::string&) { return o.paperSize = true; }},
    {'d', "device", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         o.device = std::string(v);
         // The kind of address decides which checks follow: only simulator names are examined
         // further, while other addresses are stored without testing that the device or library
         // exists.
         const bool simulator =
             tarnwick::source::ParseDeviceAddress(o.device).kind == tarnwick::source::DeviceAddress::Kind::Simulator;
         // Tested before the simulator branches, so empty text gets its own message whatever kind
         // the address parser gave it.
         if (v.empty()) {
             e = "--device needs a simulator profile or a port library path";
         } else if (simulator && !tessport_sim::NamesProfile(v)) {
             // Quotes only the part before the first comma: "nosuch,adf" is reported as 'nosuch'.
             // Without a comma, find returns npos and substr takes the whole text.
             e = "unknown simulator profile '" + std::string(v.substr(0, v.find(','))) +
                 "' (tarnscan -L lists them; a port library is given by its path, a USB scanner as usb or "
                 "usb:VVVV:PPPP)";
         } else if (simulator) {
             // A mistyped simulator option would otherwise only show as a scanner that does not answer.
             tessport_sim::DeviceProfile profile;
             // The profile parsed here serves as a check and is then discarded; the options keep
             // only the device text.
             std::string why;
             if (!tessport_sim::ParseProfile(v, profile, why)) e = "simulator device '" + std::string(v) + "': " + why;
         }
         // Relies on the error being empty on entry, which holds because parsing ends at the first
         // option that fails.
         return e.empty();
     }},
    {0, "driver", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         o.driverPath = std::string(v);
         // Only an empty path is refused at this point; whether the library exists or loads is not
         // tested here.
         if (v.empty()) e = "--driver needs the path of the driver library";
         return !v.empty();
     }},
    {0, "mode", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) { return MatchChoice(v, ModeChoices(), "mode", o.settings.mode, e); }},
    {0, "resolution", ArgumentKind::Required, SetResolution},
    {'l', {}, ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) { return ParseMillimetres(v, true, "-l", o.settings.area.left, e); }},
    {'t', {}, ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) { return ParseMillimetres(v, true, "-t", o.settings.area.top, e); }},
    {'x', {}, ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         // A scan area needs some width and height, so zero is refused here, whereas the edges -l
         // and -t may be 0.
         return ParseMillimetres(v, false, "-x", o.settings.area.width, e);
     }},
    {'y', {}, ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         return ParseMillimetres(v, false, "-y", o.settings.area.height, e);
     }},
    {0, "source", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         return MatchChoice(v, SourceChoices(), "source", o.settings.source, e);
     }},
    {0, "format", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         // A local of the plain enum type is needed because MatchChoice works with the table's own
         // value type, while the option is an optional. It also keeps o.format unset when the name
         // is refused.
         ImageFileFormat format{};
         if (!MatchChoice(v, kFormats, "format", format, e)) return false;
         o.format = format;
         return true;
     }},
    {'o', "output-file", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         o.outputFile = std::string(v);
         // A lone "-" is accepted as a name here and stands for standard output.
         if (v.empty()) e = "--output-file needs a file name";
         return !v.empty();
     }},
    {'p', "progress", ArgumentKind::None,
     [](CommandLine& o, std::string_view, std::string&) { return o.progress = true; }},
    {'b', "batch", ArgumentKind::Optional,
     [](CommandLine& o, std::string_view v, std::string&) {
         o.batch = true;
         // Without an attached value the pattern becomes empty, which BatchPattern later turns
         // into the default "out%d." plus the extension. The % codes are not examined here; that
         // is the job of CheckBatchPattern.
         o.batchPattern = std::string(v);
         return true;
     }},
    {0, "batch-count", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         // Goes through a local so that batchCount is set only by a valid count; its presence
         // alone is what the check against a missing --batch looks at.
         std::uint32_t count = 0;
         if (!ParseIntegerIn<std::uint32_t>(v, 1, 1000000, "--batch-count", count, e)) return false;
         o.batchCount = count;
         return true;
     }},
    {0, "brightness", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         return ParseIntegerIn(v, catalogue::kBrightness.values, "--brightness", o.settings.brightness, e);
     }},
    {0, "sharpness", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         return ParseIntegerIn(v, catalogue::kSharpness.values, "--sharpness", o.settings.sharpness, e);
     }},
    {0, "gamma", ArgumentKind::Required, SetGamma},
    {0, "threshold", ArgumentKind::Required,
     [](CommandLine& o, std::string_view v, std::string& e) {
         // The setting is optional, and leaving it empty means the scanner's own threshold
         // applies. It is therefore filled only after the number has passed the range check.
         std::uint8_t threshold = 0;
         if (!ParseIntegerIn(v, catalogue::kThresholdRange, "--threshold", threshold, e)) return false;
         o.settings.threshold = threshold;
         return true;
     }},
    {0, "focus", ArgumentKind::Required, SetFocus},
    {0, "mirror", ArgumentKind::None, [](CommandLine& o, std::string_view, std::string&) { return o.settings.mirror = true; }},
}};

// Letters are compared with case, because -v and -V, -l and -L, and -b and -B are different
// options.
const OptionEntry* FindShort(char name) {
    for (const OptionEntry& entry : kOptions) {
        if (entry.shortName == name) return &entry;
    }
    return nullptr;
}

// A long name given in full, or abbreviated so that only one option fits.
const OptionEntry* FindLong(std::string_view name, std::string& error) {
    const OptionEntry* match = nullptr;
    int prefixMatches = 0;
    // Returns true only for an exact name, which ends the search; a prefix is merely counted,
    // since a later entry may still match exactly or make it ambiguous.
    auto consider = [&](const OptionEntry& entry) {
        // Options without a long name must be skipped, or an empty name, as in "--=x", would match
        // one of them exactly. As it is, that name is a prefix of every long option and ends as
        // ambiguous.
        if (entry.longName.empty()) return false;
        // The exact match has to win over prefixes: "batch" also begins "batch-count" and others.
        // "--res" fits only resolution, while "--batch-p" fits both batch-print and batch-prompt
        // and is refused. Unlike the values of --mode or --format, option names are
        // case-sensitive.
        if (entry.longName == name) {
            match = &entry;
            prefixMatches = 1;
            return true;
        }
        if (entry.longName.starts_with(name)) {
            match = &entry;
            ++prefixMatches;
        }
        return false;
    };
    for (const OptionEntry& entry : kOptions) {
        if (consider(entry)) return match;
    }
    if (prefixMatches == 1) return match;
    error = std::string(prefixMatches > 1 ? "ambiguous option '--" : "unknown option '--") + std::string(name) + "'";
    return nullptr;
}

// Messages show the full long name even when the user typed an abbreviation, so it is clear which
// option was matched.
std::string DisplayName(const OptionEntry& entry) {
    return !entry.longName.empty() ? "--" + std::string(entry.longName) : std::string("-") + entry.shortName;
}

// Parses one argument that starts with "--"; `next` is the following argument, consumed when the
// option takes it as its value.
bool ParseLong(std::string_view argument, const std::string_view* next, bool& consumedNext, CommandLine& options,
               std::string& error) {
    std::string_view body = argument.substr(2);
    // Only the first '=' separates name and value, so "--batch=a=b%d" keeps "a=b%d" as its value.
    // Without one, equals is npos and the name is the whole body.
    std::size_t equals = body.find('=');
    std::string_view name = body.substr(0, equals);
    const OptionEntry* entry = FindLong(name, error);
    if (entry == nullptr) return false;
    // Kept apart from the value because "--driver=" and "--driver" differ: the first passes an
    // empty value to the handler, which refuses it, while the second takes the next argument.
    bool hasInlineValue = equals != std::string_view::npos;
    std::string_view value = hasInlineValue ? body.substr(equals + 1) : std::string_view();
    switch (entry->argument) {
        case ArgumentKind::None:
            if (hasInlineValue) {
                error = DisplayName(*entry) + " takes no value";
                return false;
            }
            break;
        case ArgumentKind::Required:
            if (!hasInlineValue) {
                if (next == nullptr) {
                    error = DisplayName(*entry) + " needs a value";
                    return false;
                }
                // The next argument is taken whatever it looks like, so "--brightness -10" and
                // "--output-file -" work without '='. It also means that "--driver --info" reads
                // "--info" as the path.
                value = *next;
                consumedNext = true;
            }
            break;
        // With no '=' the value stays empty and the next argument is left to be read on its own,
        // so "--batch --progress" still sees both options.
        case ArgumentKind::Optional:
            break;
    }
    return entry->apply(options, value, error);
}

// Parses a group of short options ("-p", "-pL", "-o file", "-ofile", "-bpattern").
bool ParseShortGroup(std::string_view argument, const std::string_view* next, bool& consumedNext,
                     CommandLine& options, std::string& error) {
    for (std::size_t i = 1; i < argument.size(); ++i) {
        const OptionEntry* entry = FindShort(argument[i]);
        if (entry == nullptr) {
            error = std::string("unknown option '-") + argument[i] + "'";
            return false;
        }
        // Empty when the letter is the last of the group; otherwise the text that a value-taking
        // option claims.
        std::string_view rest = argument.substr(i + 1);
        switch (entry->argument) {
            case ArgumentKind::None:
                if (!entry->apply(options, {}, error)) return false;
                // Continues the loop over the letters, not the switch: the next character is
                // another option, as in "-pL".
                continue;
            case ArgumentKind::Optional:
                // Everything after the letter is the value, so "-bp" is a batch with the pattern
                // "p" and not -b followed by -p. Options that take a value must therefore come
                // last in a group.
                return entry->apply(options, rest, error);
            case ArgumentKind::Required:
                if (rest.empty()) {
                    if (next == nullptr) {
                        error = std::string("-") + entry->shortName + " needs a value";
                        return false;
                    }
                    // Reached for "-o file" and also for "-po file", where the value-taking letter
                    // ends the group.
                    rest = *next;
                    consumedNext = true;
                }
                return entry->apply(options, rest, error);
        }
    }
    return true;
}

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix) {
    return text.size() >= suffix.size() && EqualsIgnoringCase(text.substr(text.size() - suffix.size()), suffix);
}

// The format a file name's extension names, if it names one.
std::optional<ImageFileFormat> FormatOfName(const std::string& name) {
    if (EndsWithIgnoringCase(name, ".png")) return ImageFileFormat::Png;
    // Both spellings need a test because the comparison is with the end of the name, and "a.tiff"
    // does not end in ".tif".
    if (EndsWithIgnoringCase(name, ".tif") || EndsWithIgnoringCase(name, ".tiff")) return ImageFileFormat::Tiff;
    if (EndsWithIgnoringCase(name, ".jpg") || EndsWithIgnoringCase(name, ".jpeg")) return ImageFileFormat::Jpeg;
    if (EndsWithIgnoringCase(name, ".pdf")) return ImageFileFormat::Pdf;
    for (std::string_view extension : {".pnm", ".pbm", ".pgm", ".ppm"}) {
        if (EndsWithIgnoringCase(name, extension)) return ImageFileFormat::Pnm;
    }
    // Returning no format, rather than PNM, lets the warnings tell an unknown extension from one
    // that really names PNM.
    return std::nullopt;
}

// The name whose extension tells the format: the output file, or a batch's pattern (a PDF batch
// goes into the output file).
const std::string& NamedFile(const CommandLine& options) {
    // Returns a reference into the options, so it must not outlive them. A batch without pattern
    // or output file yields an empty name, which names no format and so leads to the PNM default.
    return options.batch && options.outputFile.empty() ? options.batchPattern : options.outputFile;
}

// The PNM kind a mode's pages are written as: bitmap (P4), greymap (P5) or pixmap (P6).
std::string_view PnmExtensionFor(ScanMode mode) {
    // The choice depends on the kind of sample and not on its depth: 16-bit grey is still a
    // greymap and 16-bit colour still a pixmap.
    switch (mode) {
        case ScanMode::Lineart: return ".pbm";
        case ScanMode::Gray:
        case ScanMode::Gray16: return ".pgm";
        case ScanMode::Color:
        case ScanMode::Color48: break;
    }
    return ".ppm";
}

}  // namespace

ParseResult ParseCommandLine(const std::vector<std::string_view>& arguments) {
    ParseResult result;
    for (std::size_t i = 0; i < arguments.size(); ++i) {
        std::string_view argument = arguments[i];
        // Null for the last argument, which is how the two parsers know that a required value is
        // missing.
        const std::string_view* next = i + 1 < arguments.size() ? &arguments[i + 1] : nullptr;
        bool consumedNext = false;
        bool ok = true;
        // The size tests keep a lone "--" or "-" out of both parsers; each ends as an unexpected
        // argument. A negative number on its own, such as "-5", is read as a short option and
        // refused there.
        if (argument.starts_with("--") && argument.size() > 2) {
            ok = ParseLong(argument, next, consumedNext, result.options, result.error);
        } else if (argument.starts_with("-") && argument.size() > 1 && argument != "--") {
            ok = ParseShortGroup(argument, next, consumedNext, result.options, result.error);
        } else {
            result.error = "unexpected argument '" + std::string(argument) + "'";
            // Explains a likely slip: in "-b page%d.png" the pattern is not taken as the value and
            // arrives here as a stray argument. The hint appears only if the argument before was
            // exactly one of these two spellings.
            if (i > 0 && (arguments[i - 1] == "-b" || arguments[i - 1] == "--batch")) {
                result.error += " (a batch pattern is attached: --batch=" + std::string(argument) + ")";
            }
            ok = false;
        }
        // On failure the result carries the message along with the options set up to that point.
        if (!ok) return result;
        // Skips the argument that was used as a value, so it is not parsed again as an option.
        if (consumedNext) ++i;
    }
    CommandLine& o = result.options;
    // Compares start and step with 1 instead of recording whether they were given, so
    // "--batch-start=1" without --batch passes.
    const bool batchNumbering = o.batchStart != 1 || o.batchIncrement != 1 || o.batchPrompt || o.batchPrint;
    // The format can depend on --format, on the output file and on the batch pattern, so it can be
    // settled only after the loop. The checks below form a single chain, and only the first
    // conflict is reported.
    const bool pdf = ResolveFormat(o) == ImageFileFormat::Pdf;
    // All pages go into one file, so the batch needs a real file name and no pattern.
    // "--batch=p%d.pdf" is caught too: the pattern's extension makes the format PDF while the
    // output file is empty.
    if (o.batch && pdf && (o.outputFile.empty() || o.outputFile == "-" || !o.batchPattern.empty())) {
        result.error = "a PDF batch is one document: give it with -o FILE (and --batch without a pattern)";
    } else if (o.batch && !pdf && !o.outputFile.empty()) {
        result.error = "--batch names its files by the pattern: use --batch=PATTERN instead of --output-file";
    } else if (o.batchCount && !o.batch) {
        result.error = "--batch-count needs --batch";
    } else if (batchNumbering && !o.batch) {
        result.error = "--batch-start, --batch-increment, --batch-double, --batch-prompt and --batch-print need --batch";
    } else if (o.depth) {
        // Read against --mode wherever the two stand.
        ApplyDepth(*o.depth, o.settings.mode, result.error);
    }
    return result;
}



std::vector<std::string> CommandLineWarnings(const CommandLine& options) {
    std::vector<std::string> warnings;
    const std::string& name = NamedFile(options);
    const std::optional<ImageFileFormat> named = FormatOfName(name);
    // Compares formats and not spellings, so "--format=jpeg" with "page.jpg" gives no warning,
    // while "--format=png" with that name does.
    if (options.format && named && *named != *options.format) {
        warnings.push_back(std::string("--format ") + FormatExtension(*options.format) + " writes " +
                           FormatExtension(*options.format) + " data into " + name + ", whose extension says " +
                           FormatExtension(*named));
    }
    // ParseCommandLine has already combined --depth with this mode, so the checks below see the
    // mode that will be scanned.
    const ScanMode mode = options.settings.mode;
    const std::size_t dot = name.rfind('.');
    // A dot counts only if no path separator follows it: in "scans.d/page" the last dot belongs to
    // the folder, so the name has no extension. Both kinds of slash are recognised.
    const bool hasExtension = dot != std::string::npos && name.find_first_of("/\\", dot) == std::string::npos;
    // Covers a name like "page.bmp", which resolves to PNM because its extension is unknown. With
    // an explicit --format the user has already chosen, so nothing is said.
    if (!options.format && !named && hasExtension) {
        warnings.push_back(name + ": the extension " + name.substr(dot) +
                           " names no format tarnscan writes; it gets PNM data (--format chooses another)");
    }
    if (ResolveFormat(options) == ImageFileFormat::Pnm && hasExtension) {
        const std::string_view fitting = PnmExtensionFor(mode);
        // The view is taken before cutting, because std::string's substr would return a temporary
        // and leave the view dangling.
        const std::string_view given = std::string_view(name).substr(dot);
        // ".pnm" is left out on purpose of this test, as it fits all three kinds. A Gray scan into
        // "page.ppm" is warned about, since its fitting extension is ".pgm".
        const bool namesKind = EqualsIgnoringCase(given, ".pbm") || EqualsIgnoringCase(given, ".pgm") ||
                               EqualsIgnoringCase(given, ".ppm");
        if (namesKind && !EqualsIgnoringCase(given, fitting)) {
            warnings.push_back(name + ": a " + std::string(ModeName(mode)) + " scan is written as " +
                               std::string(fitting.substr(1)) + " data, which the extension " + std::string(given) +
                               " does not say");
        }
    }
    // Needs the separate flag because the gamma setting has a value even when --gamma was not
    // used, so the value alone cannot show that the user asked for it.
    if (options.gammaGiven && (mode == ScanMode::Gray16 || mode == ScanMode::Color48)) {
        warnings.push_back("--gamma has no effect in 16-bit modes: the samples come as the scanner measures them");
    }
    if (options.settings.threshold && mode != ScanMode::Lineart) {
        warnings.push_back("--threshold has an effect in Lineart mode only");
    }
    return warnings;
}

// Serves both the error for --gamma, with commas, and the help text, with bars, so the two list
// the same values.
std::string GammaList(std::string_view separator) {
    std::string list;
    for (std::uint16_t gamma : catalogue::kGammaX100) {
        list += (list.empty() ? "" : std::string(separator)) + catalogue::GammaText(gamma);
    }
    return list;
}

ImageFileFormat ResolveFormat(const CommandLine& options) {
    // An explicit --format overrides the extension. Otherwise the name decides, and PNM is used
    // when it has no known extension, as with standard output.
    if (options.format) return *options.format;
    return FormatOfName(NamedFile(options)).value_or(ImageFileFormat::Pnm);
}

const char* FormatExtension(ImageFileFormat format) {
    // The text comes without a dot, as BatchPattern expects: it adds the extension after "out%d.".
    // The extension may differ from the name --format takes, "jpg" against "jpeg".
    switch (format) {
        case ImageFileFormat::Png: return "png";
        case ImageFileFormat::Tiff: return "tiff";
        case ImageFileFormat::Jpeg: return "jpg";
        case ImageFileFormat::Pdf: return "pdf";
        case ImageFileFormat::Pnm: break;
    }
    return "pnm";
}

namespace {

// The scan settings part of --help, from the catalogue.
std::string ScanSettingsUsage() {
    auto entry = [](std::string_view option, const std::string& text) {
        constexpr std::size_t kTextColumn = 29;
        std::string line(option);
        // Pads the option to column 29, or adds a single space if it is already that long. "
        // --source=SOURCE" has 21 characters and gets 8 spaces; an empty option gives 29 spaces,
        // which makes a continuation line. The column has to match the hand-aligned text in
        // UsageText.
        line.resize(std::max(kTextColumn, line.size() + 1), ' ');
        return line + text + "\n";
    };
    auto joined = [](const auto& values, auto name) {
        std::string list;
        // name turns each value into its text, so one helper serves mode entries, through a
        // lambda, and sources, through the catalogue's function.
        for (const auto& value : values) list += (list.empty() ? "" : "|") + std::string(name(value));
        return list;
    };
    auto range = [](catalogue::IntegerRange r) { return std::to_string(r.low) + ".." + std::to_string(r.high); };
    // The defaults shown are read from a freshly made ScanSettings, so a changed default appears
    // in the help without editing this text.
    const ScanSettings defaults;
    const std::string modes = joined(catalogue::kModeChoices, [](const catalogue::ModeChoice& c) { return c.name; });
    return entry("      --mode=MODE", modes + " (default " + ModeName(defaults.mode) + ")") +
           entry("      --depth=1|8|16", "bits per sample with --mode: Lineart 1, Gray and Color 8 or 16") +
           entry("      --resolution=DPI",
                 "scan resolution in dots per inch (default " + std::to_string(defaults.resolution) + ")") +
           entry("  -l LEN, -t LEN", "left and top edge of the scan area (default 0)") +
           entry("  -x LEN, -y LEN", "width and height of the scan area") +
           entry("", "(default: to the edge of the scanner's area); lengths are") +
           entry("", "millimetres, or carry a unit: 10mm, 1.5cm, 0.5in") +
           entry("      --source=SOURCE", joined(catalogue::kAllSources, catalogue::SourceName) + " (default " +
                                              SourceName(defaults.source) + ")") +
           entry("      --brightness=N",
                 range(catalogue::kBrightness.values) + " (default " + std::to_string(defaults.brightness) + ")") +
           entry("      --sharpness=N",
                 range(catalogue::kSharpness.values) + " (default " + std::to_string(defaults.sharpness) + ")") +
           entry("      --gamma=G", GammaList("|") + " (default " + catalogue::GammaText(defaults.gammaX100) + ")") +
           entry("      --threshold=N", "Lineart threshold " + range(catalogue::kThresholdRange) +
                                            " (default: the scanner's)") +
           entry("      --mirror", "mirror the page left to right") +
           entry("      --focus=auto|N", "automatic focus (takes about 20 seconds) or position N") +
           entry("", "(" + range(catalogue::kFocusRange) + ")");
}

}  // namespace

std::string UsageText() {
    // Raw literals print exactly as typed, line breaks and columns included. The generated
    // settings go between the two, and the newline that opens the second leaves a blank line
    // before "Output:". Everything outside that middle part is written by hand, so a change to the
    // option table has to be repeated here.
    return R"(Usage: tarnscan [OPTION]...
Scans one page (or a feeder batch) and writes it as a PNM, PNG, TIFF or JPEG image.

Device:
  -d, --device=DEVICE        simulator profile (e.g. esc-b8,adf,sheets=3) or the path of a
                             port library (libtessport.so) to scan through
      --driver=PATH          the driver library to load (default: the one built with tarnscan)
  -L, --list-devices         list the simulator profiles and exit
  -f, --formatted-device-list=FORMAT
                             list them by FORMAT: %d device, %v vendor, %m model,
                             %t type, %i index, %n newline
      --info                 show the scanner's identity, levels, resolutions and areas
  -A, --all-options          show every setting's range on this scanner and, in [brackets],
                             the value this command line sets (also with --help and -d)
      --paper-size           show the paper size the scanner detected for --source
  -n, --dont-scan            set up and check everything, scan nothing

Scan settings:
)" + ScanSettingsUsage() + R"(
Output:
      --format=FORMAT        pnm|png|tiff|jpeg (default: from the output file's extension,
                             else pnm)
  -o, --output-file=FILE     write the image to FILE (default, or -: standard output)
  -p, --progress             show a progress bar on standard error (the default on a terminal)
  -b, --batch[=PATTERN]      scan until the feeder is empty, one file per page; PATTERN holds
                             %d for the page number (default out%d.pnm, with the format's extension)
      --batch-count=N        scan at most N pages in a batch (on a flatbed: exactly N)
      --batch-start=N        number of the first page's file (default 1)
      --batch-increment=N    step between page numbers (default 1)
      --batch-double         step 2, for the fronts or backs of a stack
      --batch-prompt         wait for Enter before each flatbed page, or before each stack in
                             the feeder (until end of input)
      --batch-print          print each written file's name on standard output

  -v, --verbose              say what is scanned with which scanner into what
  -B, --buffer-size[=KB]     accepted and ignored: tarnscan sizes its own transfers
  -h, --help                 show this help and exit
  -V, --version              show the version and exit

Long option names and the values of --mode, --source and --format may be abbreviated.
Ctrl+C cancels the page in progress; pages already written are kept.
)";
}

}  // namespace tarnscan
