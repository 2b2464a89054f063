/*
 * Turns environment variables and a configuration file into one UsbConfig. LoadConfig picks a
 * single source for the ids: the selector variable if set, otherwise the first file that opens,
 * whose text ParseConfigText reads line by line. Both routes check their numbers through
 * ParseNumber. Input that does not parse is not fatal: it goes into problems for the caller to
 * report, and the fields keep their earlier values.
 */
#include "usb_config.h"

#include <charconv>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tessport_usb {

namespace {

// Accepts text only if from_chars consumes all of it, so "12x", "-1" and " 5" fail. The range is
// checked on the 64-bit value before the cast: hexadecimal 12345 is 74565, above 0xFFFF, and is
// refused rather than cut to 0x2345.
template <typename T>
std::optional<T> ParseNumber(std::string_view text, int base, T minimum, T maximum) {
    if (base == 16 && (text.starts_with("0x") || text.starts_with("0X"))) text.remove_prefix(2);
    if (text.empty()) return std::nullopt;
    std::uint64_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value, base);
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

// The words are views into line, valid only as long as the text behind it. '\r' counts as a
// separator so that files with CRLF line ends parse alike.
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

// A variable set to the empty string counts as unset, so an empty TESSPORT_USB still lets the
// files be read.
const char* Environment(const char* name) {
    const char* value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

}  // namespace

std::optional<std::uint32_t> ParseTimeout(std::string_view text) {
    return ParseNumber<std::uint32_t>(text, 10, 1, kMaxTimeoutSeconds);
}

// Writes to config only after every part has parsed, so a false result leaves it untouched.
// "1234:abcd@1:7" gives one id, bus 1 and address 7; without '@' bus and address are cleared and
// any place matches.
bool ParseDeviceSelector(std::string_view text, UsbConfig& config) {
    const std::size_t at = text.find('@');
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
        // USB device addresses have seven bits and 0 is the unassigned one, hence 1 to 127.
        address = ParseNumber<std::uint8_t>(place.substr(placeColon + 1), 10, 1, 127);
        if (!bus || !address) return false;
    }
    config.ids = {*id};
    config.bus = bus;
    config.address = address;
    return true;
}

void ParseConfigText(std::string_view text, const std::string& fileName, UsbConfig& config) {
    std::size_t lineNumber = 0;
    std::size_t pos = 0;
    // The last line need not end in a newline: end is then text.size(), and pos becomes one more,
    // which stops the loop. pos == size is still a valid start for substr and yields an empty
    // line.
    while (pos <= text.size()) {
        const std::size_t end = std::min(text.find('\n', pos), text.size());
        std::string_view line = text.substr(pos, end - pos);
        pos = end + 1;
        ++lineNumber;
        // The comment is cut before the words are counted, so "timeout 30 # slow" has two words
        // and is accepted.
        if (const std::size_t hash = line.find('#'); hash != std::string_view::npos) line = line.substr(0, hash);
        const std::vector<std::string_view> words = Words(line);
        if (words.empty()) continue;
        bool understood = false;
        if (words[0] == "usb" && words.size() == 3) {
            if (const auto id = ParseId(words[1], words[2])) {
                config.ids.push_back(*id);
                understood = true;
            }
        } else if (words[0] == "timeout" && words.size() == 2) {
            if (const auto seconds = ParseTimeout(words[1])) {
                config.timeoutSeconds = *seconds;
                understood = true;
            }
        }
        if (!understood) {
            config.problems.push_back(fileName + ":" + std::to_string(lineNumber) + ": ignored: " + std::string(line));
        }
    }
}

std::vector<std::string> ConfigFileCandidates() {
    std::vector<std::string> files;
    if (const char* xdg = Environment("XDG_CONFIG_HOME")) {
        files.push_back(std::string(xdg) + "/tessport/usb.conf");
    } else if (const char* home = Environment("HOME")) {
        files.push_back(std::string(home) + "/.config/tessport/usb.conf");
    }
    files.push_back("/etc/tessport/usb.conf");
    return files;
}

UsbConfig LoadConfig() {
    UsbConfig config;
    if (const char* selector = Environment("TESSPORT_USB")) {
        config.source = "TESSPORT_USB";
        if (!ParseDeviceSelector(selector, config)) {
            config.problems.push_back(std::string("TESSPORT_USB: ignored: ") + selector +
                                      " (expected VVVV:PPPP or VVVV:PPPP@BUS:ADDRESS)");
        }
    } else {
        // The search ends at the first file that opens, even if it holds no usable line; files are
        // not merged.
        for (const std::string& name : ConfigFileCandidates()) {
            std::ifstream file(name);
            if (!file) continue;
            std::ostringstream text;
            text << file.rdbuf();
            config.source = name;
            ParseConfigText(text.str(), name, config);
            break;
        }
    }
    // Applied last so that it wins over a timeout from the file. A bad value leaves the file's
    // timeout, or the default, in force.
    if (const char* timeout = Environment("TESSPORT_USB_TIMEOUT")) {
        if (const auto seconds = ParseTimeout(timeout)) {
            config.timeoutSeconds = *seconds;
        } else {
            config.problems.push_back(std::string("TESSPORT_USB_TIMEOUT: ignored: ") + timeout);
        }
    }
    return config;
}

}  // namespace tessport_usb
