/*
 * Builds one ServerConfig from three layers: the defaults in the struct, then the configuration
 * file, then the command line. ReadCommandLine first gathers the options without applying them,
 * because the file they may name has to be read before they can override it. File lines and most
 * options pass through Apply as key and value, so both obey the same limits. A failure travels up
 * through `error`, and callers add where it happened in front of the text.
 */
#include "server_config.h"

#include <charconv>
#include <fstream>
#include <sstream>
#include <string_view>

namespace tarnwick::escl {

namespace {

// Carriage return counts as blank, so a file with CRLF line ends reads like any other. Text of
// blanks alone gives an empty string.
std::string Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(" \t\r");
    if (first == std::string_view::npos) return "";
    const std::size_t last = text.find_last_not_of(" \t\r");
    return std::string(text.substr(first, last - first + 1));
}

// The whole text must be a decimal number within low to high, both included. "80x" fails because
// parsing stops before the end, "+80" and " 80" because from_chars takes neither a plus nor
// leading blanks, and a number too big for 32 bits fails through the error code.
std::optional<std::uint32_t> Number(const std::string& text, std::uint32_t low, std::uint32_t high) {
    std::uint32_t value = 0;
    const auto [end, code] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || code != std::errc() || end != text.data() + text.size() || value < low || value > high) {
        return std::nullopt;
    }
    return value;
}

// Returns false so that a caller can set the error and leave in one statement. The message comes
// by value, so it may be built from the old `error` that it replaces.
bool Refuse(std::string& error, std::string message) {
    error = std::move(message);
    return false;
}

// Lower case only: "Yes" gives no value, which callers can tell apart from a plain no.
std::optional<bool> YesNo(const std::string& text) {
    if (text == "yes" || text == "on" || text == "true") return true;
    if (text == "no" || text == "off" || text == "false") return false;
    return std::nullopt;
}

// One setting; false with `error` when the key is unknown or its value bad.
bool Apply(const std::string& key, const std::string& value, ServerConfig& config, std::string& error) {
    if (key == "listen") {
        config.listen = value == "localhost" ? "127.0.0.1" : value;
    } else if (key == "port") {
        const auto port = Number(value, 1, 65535);
        if (!port) return Refuse(error, "port must be 1 to 65535");
        // Number has already bounded the value to 65535, so the narrowing loses nothing.
        config.port = static_cast<std::uint16_t>(*port);
    } else if (key == "name") {
        // DNS-SD instance names hold at most 63 bytes.
        if (value.empty() || value.size() > 63) return Refuse(error, "name must be 1 to 63 bytes");
        config.name = value;
    } else if (key == "job-timeout") {
        const auto seconds = Number(value, 1, 86400);
        if (!seconds) return Refuse(error, "job-timeout must be 1 to 86400 seconds");
        config.jobTimeout = std::chrono::seconds(*seconds);
    } else if (key == "high-depth" || key == "discovery") {
        const auto on = YesNo(value);
        if (!on) return Refuse(error, key + " must be yes or no");
        (key == "discovery" ? config.discovery : config.highDepth) = *on;
    } else if (key == "driver") {
        config.driverPath = value;
    } else if (key == "simulator") {
        config.simulatorPath = value;
    } else if (key == "device") {
        if (value.empty()) return Refuse(error, "device needs an address");
        // Devices add up over repeated lines, while for the other keys the last value wins.
        config.devices.push_back(value);
    } else {
        error = "unknown setting \"" + key + "\"";
        return false;
    }
    return true;
}

// False means the file could not be opened. An empty file is a success with empty text, which
// leaves the defaults in force.
bool ReadFile(const std::string& path, std::string& text) {
    std::ifstream file(path);
    if (!file) return false;
    std::ostringstream content;
    content << file.rdbuf();
    text = content.str();
    return true;
}

}  // namespace

const char* const kUsage =
    "usage: tarnwick-escl [--config FILE] [--listen ADDRESS | --localhost] [--port N] [--name TEXT]\n"
    "                     [--job-timeout SECONDS] [--device ADDRESS]... [--no-discovery] [--verbose]\n"
    "Offers the configured scanners to the network as driverless (eSCL) scanners.\n";

// Settings before a bad line are already in `config` when this returns false, so a caller should
// drop the result then.
bool ReadConfig(const std::string& text, ServerConfig& config, std::string& error) {
    std::istringstream lines(text);
    std::string line;
    for (int number = 1; std::getline(lines, line); ++number) {
        // A `#` cuts the line wherever it stands, even inside a value: "name Lab #2" sets the name
        // to "Lab". Without one, find gives npos and substr keeps the whole line.
        const std::string content = Trim(std::string_view(line).substr(0, line.find('#')));
        if (content.empty()) continue;
        const std::size_t space = content.find_first_of(" \t");
        const std::string key = content.substr(0, space);
        // A key alone on its line gets an empty value, and Apply decides whether that key accepts
        // it.
        const std::string value = space == std::string::npos ? "" : Trim(std::string_view(content).substr(space));
        if (!Apply(key, value, config, error)) {
            error = "line " + std::to_string(number) + ": " + error;
            return false;
        }
    }
    return true;
}

std::optional<CommandLine> ReadCommandLine(int argc, char** argv, std::string& error) {
    CommandLine result;
    std::string configPath;
    // Kept apart from the path so that an empty path given with --config still counts as given and
    // must be readable.
    bool configGiven = false;
    std::vector<std::pair<std::string, std::string>> overrides;
    std::vector<std::string> devices;
    for (int i = 1; i < argc; ++i) {
        const std::string option = argv[i];
        // Moves `i` past the value, so the loop does not take it for an option. The next argument
        // is taken whatever it looks like: "--name --verbose" sets the name to "--verbose".
        const auto value = [&]() -> std::optional<std::string> {
            if (i + 1 >= argc) return std::nullopt;
            return std::string(argv[++i]);
        };
        // Options whose value goes to Apply unchanged under the key beside them.
        static constexpr std::pair<const char*, const char*> kValued[] = {
            {"--listen", "listen"}, {"--port", "port"}, {"--name", "name"}, {"--job-timeout", "job-timeout"}};
        bool known = false;
        for (const auto& [flag, key] : kValued) {
            if (option != flag) continue;
            known = true;
            const auto given = value();
            if (!given) {
                Refuse(error, option + " needs a value");
                return std::nullopt;
            }
            overrides.emplace_back(key, *given);
        }
        if (known) continue;
        if (option == "--help" || option == "-h") {
            result.help = true;
        } else if (option == "--verbose" || option == "-v") {
            result.verbose = true;
        } else if (option == "--localhost") {
            overrides.emplace_back("listen", "127.0.0.1");
        } else if (option == "--no-discovery") {
            overrides.emplace_back("discovery", "no");
        } else if (option == "--config" || option == "--device") {
            const auto given = value();
            if (!given) {
                Refuse(error, option + " needs a value");
                return std::nullopt;
            }
            if (option == "--device")
                devices.push_back(*given);
            else
                configPath = *given, configGiven = true;
        } else {
            error = "unknown option " + option;
            return std::nullopt;
        }
    }
    // Help returns before any file is read, so it works even with a broken configuration. An
    // unknown option or a missing value has already failed above.
    if (result.help) return result;
    std::string text;
    if (!configGiven) configPath = kDefaultConfigPath;
    if (ReadFile(configPath, text)) {
        if (!ReadConfig(text, result.config, error)) {
            Refuse(error, configPath + ": " + error);
            return std::nullopt;
        }
    } else if (configGiven) {
        // Only a file asked for by name has to exist; without the default file the built-in
        // defaults stand.
        error = "cannot read " + configPath;
        return std::nullopt;
    }
    for (const auto& [key, given] : overrides) {
        if (!Apply(key, given, result.config, error)) {
            Refuse(error, key + ": " + error);
            return std::nullopt;
        }
    }
    // One --device replaces the file's whole list, however long; with none the file's devices
    // stay.
    if (!devices.empty()) result.config.devices = devices;
    return result;
}

}  // namespace tarnwick::escl
