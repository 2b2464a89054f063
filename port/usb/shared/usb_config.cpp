/*
 * Builds the configuration from the environment and at most one file. The device selector comes
 * first and, when valid, keeps the files from being read; the timeout variable comes last, so it
 * overrides a file's value. Numbers in either source pass through one range-checked parser. Input
 * that is not understood does not stop the loading: it is noted in the list of problems and the
 * rest still counts.
 */
#include "usb_config.h"

#include <algorithm>
#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessport_usb {

namespace {

// The value is read into 64 bits and compared before the cast, so 0x10000 as a 16-bit id is
// refused instead of wrapping to 0. A sign or a blank is refused as well.
template <typename T>
std::optional<T> ParseNumber(std::string_view text, int base, T minimum, T maximum) {
    // from_chars does not take a 0x prefix: it would read the 0 and stop at the x.
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
    // Stopping before the end of the text is an error, so "12a" is not taken for 12.
    if (error != std::errc() || end != text.data() + text.size() || value < minimum || value > maximum) {
        return std::nullopt;
    }
    return static_cast<T>(value);
}

std::optional<UsbId> ParseId(std::string_view vendor, std::string_view product) {
    const auto v = ParseNumber<std::uint16_t>(vendor, 16, 0, 0xFFFF);
    const auto p = ParseNumber<std::uint16_t>(product, 16, 0, 0xFFFF);
    if (!v || !p) return std::nullopt;
    return UsbId{*v, *p};
}

// The words are views into the caller's text and must not outlive it. A carriage return counts as
// a blank, so lines ending in CRLF parse like others.
std::vector<std::string_view> Words(std::string_view line) {
    std::vector<std::string_view> words;
    std::size_t pos = 0;
    while (pos < line.size()) {
        const std::size_t start = line.find_first_not_of(" \t\r", pos);
        if (start == std::string_view::npos) break;
        const std::size_t end = line.find_first_of(" \t\r", start);
        words.push_back(line.substr(start, end == std::string_view::npos ? std::string_view::npos : end - start));
        pos = end == std::string_view::npos ? line.size() : end;
    }
    return words;
}

std::string_view Trimmed(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// "usb 0xVVVV 0xPPPP" or "usb 0xVVVV 0xPPPP interface N".
std::optional<UsbModel> ParseModelLine(const std::vector<std::string_view>& words) {
    // The caller has already matched the first word. Any other word count is refused, so a stray
    // word spoils the line instead of being dropped.
    if (words.size() != 3 && !(words.size() == 5 && words[3] == "interface")) return std::nullopt;
    const auto id = ParseId(words[1], words[2]);
    if (!id) return std::nullopt;
    UsbModel model{*id, std::nullopt};
    if (words.size() == 5) {
        model.interfaceNumber = ParseNumber<std::uint8_t>(words[4], 10, 0, 255);
        // A bad interface number refuses the whole line; keeping the model without it would
        // quietly fall back to the automatic choice.
        if (!model.interfaceNumber) return std::nullopt;
    }
    return model;
}

// A model named again is listed once; a second line that names another interface is a mistake.
bool AddModel(const UsbModel& model, UsbConfig& config) {
    // The search goes by id alone, the comparison below by id and interface. A repeat that adds
    // "interface 1" to a model first named without one returns false, and the first entry stays.
    const auto same = std::find_if(config.models.begin(), config.models.end(),
                                   [&](const UsbModel& known) { return known.id == model.id; });
    if (same == config.models.end()) {
        config.models.push_back(model);
        return true;
    }
    return *same == model;
}

}  // namespace

// An empty variable counts as unset. The pointer refers to the environment's own storage, so use
// or copy it before the environment changes.
const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

std::optional<std::uint32_t> ParseTimeout(std::string_view text) {
    return ParseNumber<std::uint32_t>(text, 10, 1, kMaxTimeoutSeconds);
}

bool ParseDeviceSelector(std::string_view text, UsbConfig& config) {
    const std::size_t at = text.find('@');
    // The ids are cut off before the colon is looked for, so the colon in "@3:12" cannot be
    // mistaken for theirs. Without an '@' this is the whole text.
    const std::string_view ids = text.substr(0, at);
    const std::size_t colon = ids.find(':');
    if (colon == std::string_view::npos) return false;
    const auto id = ParseId(ids.substr(0, colon), ids.substr(colon + 1));
    if (!id) return false;
    std::optional<std::uint8_t> bus;
    std::optional<std::uint8_t> address;
    if (at != std::string_view::npos) {
        const std::string_view place = text.substr(at + 1);
        const std::size_t placeColon = place.find(':');
        if (placeColon == std::string_view::npos) return false;
        bus = ParseNumber<std::uint8_t>(place.substr(0, placeColon), 10, 1, 255);
        // USB device addresses have seven bits, and 0 is used only before a device is given its
        // own.
        address = ParseNumber<std::uint8_t>(place.substr(placeColon + 1), 10, 1, 127);
        if (!bus || !address) return false;
    }
    // Nothing is stored until every part has parsed, so a refused selector leaves the
    // configuration as it was. The model list is replaced, not extended, and names no interface.
    config.models = {UsbModel{*id, std::nullopt}};
    config.bus = bus;
    config.address = address;
    return true;
}

void ParseConfigText(std::string_view text, const std::string& fileName, UsbConfig& config) {
    // Editors on Windows start UTF-8 files with a byte-order mark.
    if (text.starts_with("\xEF\xBB\xBF")) text.remove_prefix(3);
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    // With <=, a last line without a newline is still read; after a final newline the extra empty
    // line is skipped, and pos then moves past the end.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // The comment goes before the words are split, so "timeout 60 # slow" has two words.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> words = Words(line);
        if (words.empty()) continue;
        bool understood = false;
        if (words[0] == "usb") {
            const auto model = ParseModelLine(words);
            understood = model && AddModel(*model, config);
        } else if (words[0] == "timeout" && words.size() == 2) {
            if (const auto seconds = ParseTimeout(words[1])) {
                config.timeoutSeconds = *seconds;
                understood = true;
            }
        }
        if (!understood) {
            config.problems.push_back(fileName + ":" + std::to_string(lineNumber) + ": ignored: " + std::string(Trimmed(line)));
        }
    }
}

UsbConfig LoadConfig(const std::vector<std::string>& files) {
    UsbConfig config;
    bool chosen = false;
    if (const char* selector = Environment("TESSPORT_USB")) {
        chosen = ParseDeviceSelector(selector, config);
        if (chosen) {
            config.source = "TESSPORT_USB";
        } else {
            // A typing mistake in the variable leaves the configured scanners usable.
            config.problems.push_back(std::string("TESSPORT_USB: ignored: ") + selector +
                                      " (expected VVVV:PPPP or VVVV:PPPP@BUS:ADDRESS)");
        }
    }
    for (const std::string& name : files) {
        if (chosen) break;
        std::ifstream file(name, std::ios::binary);
        // A file that cannot be opened is passed over for the next one.
        if (!file) continue;
        std::ostringstream text;
        text << file.rdbuf();
        config.source = name;
        ParseConfigText(text.str(), name, config);
        // The first file opened settles the matter even if no line in it was usable; later files
        // are not merged in.
        chosen = true;
    }
    if (const char* timeout = Environment("TESSPORT_USB_TIMEOUT")) {
        if (const auto seconds = ParseTimeout(timeout)) {
            config.timeoutSeconds = *seconds;
        } else {
            config.problems.push_back(std::string("TESSPORT_USB_TIMEOUT: ignored: ") + timeout);
        }
    }
    return config;
}

std::optional<std::uint8_t> ConfiguredInterface(const UsbConfig& config, const UsbId& id) {
    for (const UsbModel& model : config.models) {
        // No value comes back both for an unknown model and for one without a named interface; the
        // caller cannot tell these apart.
        if (model.id == id) return model.interfaceNumber;
    }
    return std::nullopt;
}

}  // namespace tessport_usb
