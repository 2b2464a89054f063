/*
 * Turns the text of tarnwick.conf into a BackendConfig and finds the entry behind a device name.
 * LoadConfig tries the folders from ConfigDirectories in order and hands the first file that opens
 * to ParseConfig, which keeps a warning for a line it cannot use and carries on. AddDevice drops
 * repeats by the same DeviceEntry::Name that FindDevice compares later, so a name stands for one
 * entry at most.
 */
#include "config_file.h"

#include <fstream>
#include <sstream>

namespace tarnwick::sane {

namespace {

// The carriage return is listed because the file is read in binary mode and split at the line feed
// alone; CRLF text would otherwise keep it at the end of every value.
constexpr std::string_view kWhitespace = " \t\r";

std::string_view Trim(std::string_view text) {
    const std::size_t first = text.find_first_not_of(kWhitespace);
    if (first == std::string_view::npos) return {};
    return text.substr(first, text.find_last_not_of(kWhitespace) - first + 1);
}

// Splits "keyword rest" at the first blank; `rest` is trimmed.
void SplitKeyword(std::string_view line, std::string_view& keyword, std::string_view& rest) {
    // Without a blank, substr takes the whole line as the keyword and rest stays empty, which
    // ParseConfig treats as a missing value.
    const std::size_t blank = line.find_first_of(kWhitespace);
    keyword = line.substr(0, blank);
    rest = blank == std::string_view::npos ? std::string_view{} : Trim(line.substr(blank));
}

void AddDevice(BackendConfig& config, DeviceEntry entry) {
    for (const DeviceEntry& known : config.devices) {
        if (known.Name() == entry.Name()) return;
    }
    config.devices.push_back(std::move(entry));
}

}  // namespace

std::string DeviceEntry::Name() const { return (kind == Kind::Simulator ? "sim:" : "port:") + target; }

BackendConfig ParseConfig(std::string_view text) {
    BackendConfig config;
    unsigned number = 0;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        const std::string_view line = Trim(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        // Blank lines and comments count too, so the number in a warning matches what an editor
        // shows.
        ++number;
        if (line.empty() || line.front() == '#') continue;
        std::string_view keyword;
        std::string_view rest;
        SplitKeyword(line, keyword, rest);
        // Tested on the line, not the keyword, so that a path with blanks in it stays whole.
        if (line.front() == '/') {
            AddDevice(config, {DeviceEntry::Kind::PortLibrary, std::string(line)});
        } else if (keyword == "sim" && !rest.empty()) {
            AddDevice(config, {DeviceEntry::Kind::Simulator, std::string(rest)});
        } else if (keyword == "driver" && !rest.empty()) {
            config.driverPath = rest;
        } else if (keyword == "simulator" && !rest.empty()) {
            config.simulatorPath = rest;
        } else {
            config.warnings.push_back("line " + std::to_string(number) + " not understood: " + std::string(line));
        }
    }
    return config;
}

std::vector<std::string> ConfigDirectories(const char* saneConfigDir, const std::string& defaultDir) {
    std::vector<std::string> directories;
    if (saneConfigDir == nullptr) return {defaultDir};
    std::string_view list = saneConfigDir;
    // "/a:/b:" gives /a, /b and the default; "/a::/b" gives only /a and /b, as an empty entry in
    // the middle is skipped.
    const bool addDefault = list.empty() || list.back() == ':';
    while (!list.empty()) {
        const std::size_t colon = list.find(':');
        const std::string_view entry = list.substr(0, colon);
        if (!entry.empty()) directories.emplace_back(entry);
        list = colon == std::string_view::npos ? std::string_view{} : list.substr(colon + 1);
    }
    if (addDefault) directories.push_back(defaultDir);
    return directories;
}

BackendConfig LoadConfig(const std::vector<std::string>& directories, bool& found) {
    for (const std::string& directory : directories) {
        std::ifstream file(directory + "/tarnwick.conf", std::ios::binary);
        if (!file) continue;
        std::ostringstream text;
        text << file.rdbuf();
        found = true;
        return ParseConfig(text.str());
    }
    found = false;
    return {};
}

const DeviceEntry* FindDevice(const BackendConfig& config, std::string_view name) {
    constexpr std::string_view kPrefix = "tarnwick:";
    if (name.starts_with(kPrefix)) name.remove_prefix(kPrefix.size());
    for (const DeviceEntry& entry : config.devices) {
        // The pointer leads into config.devices and lasts only until that vector changes or goes
        // away.
        if (entry.Name() == name) return &entry;
    }
    return nullptr;
}

}  // namespace tarnwick::sane
