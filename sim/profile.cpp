/*
 * Turns a profile text into a DeviceProfile: a name picks a row of a built-in table, and
 * comma-separated options then change single fields. ParseProfile drives this. It resets the
 * profile, applies the name, looks up options in a rule table whose handlers parse and check the
 * value, and leaves to the end whatever depends on several options, such as the area in pixels.
 * The first bad part stops the parse with an error text and leaves the profile partly filled. The
 * DeviceProfile methods derive further facts, such as the command level, from the fields as they
 * stand.
 */
#include "profile.h"

#include <array>
#include <charconv>
#include <cstdlib>

namespace tessport_sim {

namespace {

// One built-in scanner. ApplyProfileName copies everything but the lookup name; fields not listed
// here keep the defaults of DeviceProfile.
struct NamedProfile {
    std::string_view name;
    bool fsCapable;
    char levelLetter;
    char levelDigit;
    std::uint32_t baseDpi;
    std::string_view modelName;
};

// The five "SCANNER TQ" names are the models whose resolution the driver doubles.
constexpr std::array<NamedProfile, 18> kProfiles{{
    {"esc-b3", false, 'B', '3', 300, "SIM SCANNER B3"},
    {"esc-b4", false, 'B', '4', 600, "SIM SCANNER B4"},
    {"esc-b5", false, 'B', '5', 600, "SIM SCANNER B5"},
    {"esc-b6", false, 'B', '6', 1200, "SIM SCANNER B6"},
    {"esc-b7", false, 'B', '7', 1200, "SIM SCANNER B7"},
    {"esc-b8", false, 'B', '8', 1200, "SIM SCANNER B8"},
    {"esc-a5", false, 'A', '5', 600, "SIM SCANNER A5"},
    {"fs-b3", true, 'B', '3', 600, "SIM FS B3"},
    {"fs-b4", true, 'B', '4', 600, "SIM FS B4"},
    {"fs-b5", true, 'B', '5', 600, "SIM FS B5"},
    {"fs-b6", true, 'B', '6', 600, "SIM FS B6"},
    {"fs-b7", true, 'B', '7', 1200, "SIM FS B7"},
    {"fs-b8", true, 'B', '8', 1200, "SIM FS B8"},
    {"tq-4200", false, 'B', '6', 300, "SCANNER TQ-4200 "},
    {"tq-420xr", false, 'B', '6', 300, "TQ-420XR"},
    {"tq-31200", false, 'B', '7', 600, "SCANNER TQ-31200"},
    {"tq-5800x", true, 'B', '8', 400, "SCANNER TQ-5800X"},
    {"tq-71200", true, 'B', '8', 600, "SCANNER TQ-71200"},
}};

// Compared with the blank-padded model name, so each entry must be exactly 16 characters long,
// trailing blanks included.
constexpr std::array<std::string_view, 5> kDoublingModels{
    "SCANNER TQ-4200 ", "TQ-420XR        ", "SCANNER TQ-31200", "SCANNER TQ-5800X", "SCANNER TQ-71200"};

// Flatbed areas in hundredths of an inch.
struct NamedArea {
    std::string_view name;
    std::uint32_t width;
    std::uint32_t height;
};
constexpr std::array<NamedArea, 4> kAreas{{
    {"a4", 850, 1170},
    {"a3", 1170, 1654},
    {"letter", 850, 1100},
    {"legal", 850, 1400},
}};
// Used when no area option is given; the same size as "a4" above.
constexpr std::uint32_t kDefaultAreaWidth = 850;
constexpr std::uint32_t kDefaultAreaHeight = 1170;
constexpr std::uint32_t kAdfAreaWidth = 850;
constexpr std::uint32_t kAdfAreaHeight = 1400;
constexpr std::uint32_t kTpuAreaWidth = 800;
constexpr std::uint32_t kTpuAreaHeight = 1000;

// Reads decimal, or hexadecimal after 0x, and insists that the whole text is used up. Signs,
// blanks, an empty text and values beyond 32 bits fail, and so does a bare "0x", which is read as
// decimal and stops at the x. A false result can still have changed `value`: "12a" stores 12.
bool ParseNumber(std::string_view text, std::uint32_t& value) {
    int base = 10;
    if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        text.remove_prefix(2);
        base = 16;
    }
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Goes through a local number, so `value` changes only on success; 256 is refused rather than cut
// to 0.
bool ParseByte(std::string_view text, std::uint8_t& value) {
    std::uint32_t number = 0;
    if (!ParseNumber(text, number) || number > 0xFF) return false;
    value = static_cast<std::uint8_t>(number);
    return true;
}

// "K" or "K+" with K >= 1.
bool ParseFault(std::string_view text, FaultPoint& fault) {
    // "3+" gives call 3 and persistent. A lone "+" leaves an empty text, which ParseNumber
    // refuses.
    fault.persistent = !text.empty() && text.back() == '+';
    if (fault.persistent) text.remove_suffix(1);
    return ParseNumber(text, fault.call) && fault.call >= 1;
}

// "L:N": a command letter and a byte count.
bool ParseReplyOverride(std::string_view text, std::vector<ReplyOverride>& list) {
    // The length check covers both the index below and the need for at least one digit: "A:" is
    // refused, "A:0x10" asks for 16 bytes. Entries are appended, so a repeated option adds to the
    // list instead of replacing it.
    if (text.size() < 3 || text[1] != ':') return false;
    ReplyOverride entry{text[0], 0};
    if (!ParseNumber(text.substr(2), entry.bytes) || entry.bytes > 0xFFFF) return false;
    list.push_back(entry);
    return true;
}

// "8.5x11.7" in inches, or a named area; result in hundredths of an inch.
bool ParseArea(std::string_view text, std::uint32_t& width, std::uint32_t& height) {
    // Names go first and must match exactly; anything else has to be a pair of numbers.
    for (const NamedArea& area : kAreas) {
        if (area.name == text) {
            width = area.width;
            height = area.height;
            return true;
        }
    }
    std::size_t x = text.find('x');
    if (x == std::string_view::npos) return false;
    // strtod needs a terminated string, which a view into the profile text does not give.
    std::string w(text.substr(0, x));
    std::string h(text.substr(x + 1));
    char* wEnd = nullptr;
    char* hEnd = nullptr;
    double wInches = std::strtod(w.c_str(), &wEnd);
    double hInches = std::strtod(h.c_str(), &hEnd);
    // The empty checks are needed because strtod stops at the terminator of an empty string, just
    // as it does after a good number.
    if (w.empty() || h.empty() || *wEnd != '\0' || *hEnd != '\0') return false;
    // Written as a negated range so that a NaN, which strtod accepts as text, fails as well.
    if (!(wInches >= 0.5 && wInches <= 20.0 && hInches >= 0.5 && hInches <= 30.0)) return false;
    // Adding 0.5 rounds to the nearest hundredth, so a product falling just short of 1170 still
    // gives 1170.
    width = static_cast<std::uint32_t>(wInches * 100 + 0.5);
    height = static_cast<std::uint32_t>(hInches * 100 + 0.5);
    return true;
}

// What the option handlers work on. The area stays in hundredths of an inch until all options are
// read, because a dpi option may follow the area option.
struct Builder {
    DeviceProfile& profile;
    std::uint32_t areaWidth = kDefaultAreaWidth;  // hundredths of an inch
    std::uint32_t areaHeight = kDefaultAreaHeight;
    bool ok = true;
};

using OptionHandler = bool (*)(Builder&, std::string_view value);

// `takesValue` states whether "=" must be present; ApplyOption checks this before it calls
// `apply`, so handlers of plain flags can ignore their value.
struct OptionRule {
    std::string_view name;
    bool takesValue;
    OptionHandler apply;
};

// The target is overwritten even when the name is unknown; the null then makes the option fail.
bool SetPaper(const PaperSize*& target, std::string_view value) {
    target = FindPaperSize(value);
    return target != nullptr;
}

// Options take effect in the order of the text, not of this table, so for single fields the last
// one wins: "fs,no-fs" ends without FS. Handlers store first and check afterwards, which is
// acceptable because a false result makes the whole parse fail. Conditions that involve more than
// one option belong at the end of ParseProfile.
const std::array<OptionRule, 35> kOptions{{
    {"dpi", true, [](Builder& b, std::string_view v) {
         return ParseNumber(v, b.profile.baseDpi) && b.profile.baseDpi >= 50 && b.profile.baseDpi <= 9600; }},
    {"area", true, [](Builder& b, std::string_view v) { return ParseArea(v, b.areaWidth, b.areaHeight); }},
    {"level", true, [](Builder& b, std::string_view v) {
         // Any two characters pass; CommandLevel decides what they amount to, with 0 for a letter
         // it does not know.
         if (v.size() != 2) return false;
         b.profile.levelLetter = v[0];
         b.profile.levelDigit = v[1];
         return true; }},
    {"model", true, [](Builder& b, std::string_view v) {
         // DoublesResolution goes by this name, so the option can switch doubling on or off
         // whatever profile was chosen.
         b.profile.modelName = std::string(v);
         return v.size() <= 16; }},
    {"adf", false, [](Builder& b, std::string_view) { b.profile.optionUnit = OptionUnit::Adf; return true; }},
    {"adf-cap1", false, [](Builder& b, std::string_view) {
         // The capability flags bring the feeder with them, so "adf" need not be given too. A
         // later "tpu" changes the unit but leaves the flags set.
         b.profile.optionUnit = OptionUnit::Adf;
         b.profile.adfCapA = true;
         return true; }},
    {"adf-caps", false, [](Builder& b, std::string_view) {
         b.profile.optionUnit = OptionUnit::Adf;
         b.profile.adfCapA = b.profile.adfCapB = true;
         return true; }},
    {"tpu", false, [](Builder& b, std::string_view) { b.profile.optionUnit = OptionUnit::Tpu; return true; }},
    {"sheets", true, [](Builder& b, std::string_view v) { return ParseNumber(v, b.profile.sheets); }},
    {"paper", true, [](Builder& b, std::string_view v) { return SetPaper(b.profile.adfPaper, v); }},
    {"table-paper", true, [](Builder& b, std::string_view v) { return SetPaper(b.profile.tablePaper, v); }},
    {"image", true, [](Builder& b, std::string_view v) {
         b.profile.imagePath = std::string(v);
         return !v.empty(); }},
    {"image-dpi", true, [](Builder& b, std::string_view v) {
         return ParseNumber(v, b.profile.imageDpi) && b.profile.imageDpi >= 1; }},
    {"focus", true, [](Builder& b, std::string_view v) {
         // ParseNumber takes no sign, so the minus is stripped here and put back afterwards: "-64"
         // parses 64 and stores -64.
         bool negative = !v.empty() && v[0] == '-';
         std::uint32_t magnitude = 0;
         if (!ParseNumber(negative ? v.substr(1) : v, magnitude)) return false;
         b.profile.autoFocusPosition = negative ? -static_cast<int>(magnitude) : static_cast<int>(magnitude);
         return b.profile.autoFocusPosition >= -64 && b.profile.autoFocusPosition <= 190; }},
    {"focus-fail", false, [](Builder& b, std::string_view) { b.profile.autoFocusFails = true; return true; }},
    {"not-ready", false, [](Builder& b, std::string_view) { b.profile.notReady = true; return true; }},
    {"fail-read", true, [](Builder& b, std::string_view v) { return ParseFault(v, b.profile.failRead); }},
    {"fail-write", true, [](Builder& b, std::string_view v) { return ParseFault(v, b.profile.failWrite); }},
    {"fail-open", true, [](Builder& b, std::string_view v) { return ParseFault(v, b.profile.failOpen); }},
    {"nak", true, [](Builder& b, std::string_view v) {
         // Letters add up over repeated options: "nak=A,nak=B" is the same as "nak=AB".
         b.profile.nakLetters += v;
         return !v.empty(); }},
    {"status", true, [](Builder& b, std::string_view v) { return ParseByte(v, b.profile.replyStatus); }},
    {"main-status", true, [](Builder& b, std::string_view v) { return ParseByte(v, b.profile.mainStatus); }},
    {"adf-status", true, [](Builder& b, std::string_view v) { return ParseByte(v, b.profile.adfStatus); }},
    {"tpu-status", true, [](Builder& b, std::string_view v) { return ParseByte(v, b.profile.tpuStatus); }},
    {"zero-block", true, [](Builder& b, std::string_view v) {
         // An explicit 0 is refused here and in the two options below; 0 is what the field holds
         // when the option is absent.
         return ParseNumber(v, b.profile.zeroBlock) && b.profile.zeroBlock >= 1; }},
    {"error-block", true, [](Builder& b, std::string_view v) {
         return ParseNumber(v, b.profile.errorBlock) && b.profile.errorBlock >= 1; }},
    {"disconnect", true, [](Builder& b, std::string_view v) {
         return ParseNumber(v, b.profile.disconnectAfterBlocks) && b.profile.disconnectAfterBlocks >= 1; }},
    {"block-extra", true, [](Builder& b, std::string_view v) {
         return ParseNumber(v, b.profile.blockExtraBytes) && b.profile.blockExtraBytes <= 0x100000; }},
    {"block-lines", true, [](Builder& b, std::string_view v) {
         return ParseNumber(v, b.profile.blockLines) && b.profile.blockLines >= 1 && b.profile.blockLines <= 0xFFFF; }},
    {"fs-block-bytes", true, [](Builder& b, std::string_view v) {
         return ParseNumber(v, b.profile.fsBlockBytes) && b.profile.fsBlockBytes >= 1; }},
    {"reply-length", true, [](Builder& b, std::string_view v) { return ParseReplyOverride(v, b.profile.replyLength); }},
    {"reply-extra", true, [](Builder& b, std::string_view v) { return ParseReplyOverride(v, b.profile.replyExtra); }},
    {"memory-chunks", true, [](Builder& b, std::string_view v) { return ParseNumber(v, b.profile.memoryChunks); }},
    {"fs", false, [](Builder& b, std::string_view) { b.profile.fsCapable = true; return true; }},
    {"no-fs", false, [](Builder& b, std::string_view) { b.profile.fsCapable = false; return true; }},
}};

constexpr std::string_view kDefaultProfile = "esc-b8";

// Exact, case-sensitive match. The result points into the constant table and stays valid; null
// means the name is unknown.
const NamedProfile* FindProfile(std::string_view name) {
    for (const NamedProfile& entry : kProfiles) {
        if (entry.name == name) return &entry;
    }
    return nullptr;
}

bool ApplyProfileName(std::string_view name, DeviceProfile& profile) {
    // This lets a text begin with a comma: ",adf" is the default scanner with a feeder.
    if (name.empty()) name = kDefaultProfile;
    const NamedProfile* entry = FindProfile(name);
    if (entry == nullptr) return false;
    profile.fsCapable = entry->fsCapable;
    profile.levelLetter = entry->levelLetter;
    profile.levelDigit = entry->levelDigit;
    profile.baseDpi = entry->baseDpi;
    profile.modelName = std::string(entry->modelName);
    return true;
}

// Splits at the first "=" only, so "image=a=b.png" has the value "a=b.png". A value can't contain
// a comma, since ParseProfile has already cut the text there.
bool ApplyOption(Builder& builder, std::string_view option, std::string& error) {
    std::size_t equals = option.find('=');
    std::string_view key = option.substr(0, equals);
    std::string_view value = equals == std::string_view::npos ? std::string_view() : option.substr(equals + 1);
    for (const OptionRule& rule : kOptions) {
        if (rule.name != key) continue;
        // Both "adf=1" and a bare "dpi" fail on the first test. "model=" passes it with an empty
        // value, and the handler decides.
        if (rule.takesValue != (equals != std::string_view::npos) || !rule.apply(builder, value)) {
            error = "bad value in option '" + std::string(option) + "'";
            return false;
        }
        return true;
    }
    error = "unknown option '" + std::string(key) + "'";
    return false;
}

}  // namespace

// Level A5 gives 4 and every other A level 0. For B, digits up to '2' give 0, and so do bytes from
// 0x80, which are negative as signed char. The default branch covers '6' and also whatever lies
// above '8'.
int DeviceProfile::CommandLevel() const {
    if (levelLetter == 'A') return levelDigit == '5' ? 4 : 0;
    if (levelLetter != 'B' || static_cast<signed char>(levelDigit) <= '2') return 0;
    switch (levelDigit) {
        case '3': return 1;
        case '4': return 2;
        case '5': return 3;
        case '7': return 7;
        case '8': return 8;
        default: return 6;
    }
}

// Cuts before it pads, so the result has 16 characters for any name; "TQ-420XR" gets eight blanks.
std::string DeviceProfile::PaddedModelName() const {
    std::string name = modelName.substr(0, 16);
    name.resize(16, ' ');
    return name;
}

bool DeviceProfile::DoublesResolution() const {
    std::string name = PaddedModelName();
    for (std::string_view model : kDoublingModels) {
        if (model == name) return true;
    }
    return false;
}

// Zero without an option unit. The size is in pixels at baseDpi, not MaxDpi, so a doubling model
// does not show a doubled area here.
std::uint32_t DeviceProfile::OptionAreaWidth() const {
    if (optionUnit == OptionUnit::None) return 0;
    return HundredthsToPixels(optionUnit == OptionUnit::Adf ? kAdfAreaWidth : kTpuAreaWidth, baseDpi);
}

std::uint32_t DeviceProfile::OptionAreaHeight() const {
    if (optionUnit == OptionUnit::None) return 0;
    return HundredthsToPixels(optionUnit == OptionUnit::Adf ? kAdfAreaHeight : kTpuAreaHeight, baseDpi);
}

// Fills a real profile from each table row so that doubling is decided by the same code as for a
// parsed text. For "tq-4200" the description reads "ESC command set, level B6, 300 dpi (accepts
// 600)". The names are views of string literals and outlive the returned list.
std::vector<ProfileSummary> ProfileSummaries() {
    std::vector<ProfileSummary> summaries;
    for (const NamedProfile& entry : kProfiles) {
        DeviceProfile profile;
        ApplyProfileName(entry.name, profile);
        std::string description = std::string(entry.fsCapable ? "FS" : "ESC") + " command set, level " +
                                  entry.levelLetter + entry.levelDigit + ", " + std::to_string(entry.baseDpi) + " dpi";
        // The driver's FS engine does not double a resolution: an FS model offers its base one only.
        if (profile.DoublesResolution() && !entry.fsCapable) {
            description += " (accepts " + std::to_string(profile.MaxDpi()) + ")";
        }
        if (entry.name == kDefaultProfile) description += " (the default scanner)";
        summaries.push_back({entry.name, std::move(description)});
    }
    return summaries;
}

// Looks at the name only, not at the options. An empty text gives false here, although
// ParseProfile takes it as the default scanner.
bool NamesProfile(std::string_view text) { return FindProfile(text.substr(0, text.find(','))) != nullptr; }

bool ParseProfile(std::string_view text, DeviceProfile& profile, std::string& error) {
    // Starts from the defaults so that nothing from an earlier use of the object survives.
    profile = DeviceProfile{};
    std::size_t comma = text.find(',');
    std::string_view name = text.substr(0, comma);
    if (!ApplyProfileName(name, profile)) {
        error = "unknown profile '" + std::string(name) + "'";
        return false;
    }
    Builder builder{profile};
    while (comma != std::string_view::npos) {
        // `comma` is a position in the remaining text, so it is searched anew after each cut.
        text.remove_prefix(comma + 1);
        comma = text.find(',');
        std::string_view option = text.substr(0, comma);
        // Doubled and trailing commas are harmless: "esc-b8,,adf," equals "esc-b8,adf".
        if (option.empty()) continue;
        if (!ApplyOption(builder, option, error)) return false;
    }
    // Only now is baseDpi final, as a dpi option may stand anywhere in the text.
    profile.areaWidth = HundredthsToPixels(builder.areaWidth, profile.baseDpi);
    profile.areaHeight = HundredthsToPixels(builder.areaHeight, profile.baseDpi);
    // Each side has to fit 16 bits: 11.7 inches at 9600 dpi would be 112320 pixels, above 65535.
    if (profile.areaWidth > 0xFFFF || profile.areaHeight > 0xFFFF) {
        error = "area too large for the identity reply at this resolution";
        return false;
    }
    // Checked last because level and unit options come in either order. B3 is level 1 and fails;
    // A5 counts as 4 and passes.
    if (profile.optionUnit != OptionUnit::None && profile.CommandLevel() < 2) {
        error = "an option unit needs command level B4 or above";
        return false;
    }
    return true;
}

}  // namespace tessport_sim
