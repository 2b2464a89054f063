/*
 * Turns the text of a scanner list into named entries and writes one entry into a TWAIN identity.
 * ReadScannerList loads the file and hands its text to ParseScannerList, which cleans each line,
 * builds a product name and falls back to one default entry. FillIdentity later copies that name
 * into the fixed-size fields the source manager reads.
 */
#include "scanner_list.h"

#include <cstring>
#include <fstream>
#include <sstream>

namespace tarnwick::twain {

namespace {

// The carriage return is stripped too, since getline may leave one at the end of a line. The npos
// test must come first: substr would throw on a text of blanks.
std::string Trimmed(const std::string& text) {
    const auto first = text.find_first_not_of(" \t\r");
    if (first == std::string::npos) return {};
    return text.substr(first, text.find_last_not_of(" \t\r") - first + 1);
}

// `size` counts the terminator and must be at least 1: a 34-byte field takes 33 characters, and
// the zeros written first end the string.
void CopyText(char* field, std::size_t size, const std::string& text) {
    std::memset(field, 0, size);
    std::memcpy(field, text.data(), std::min(text.size(), size - 1));
}

}  // namespace

std::vector<ScannerEntry> ParseScannerList(const std::string& text) {
    std::vector<ScannerEntry> entries;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        const std::string address = Trimmed(line.substr(0, line.find('#')));
        if (address.empty()) continue;
        // Names are cut to what an identity holds; a name already taken gets the entry's number.
        std::string name = ("Tarnwick " + address).substr(0, sizeof(TW_STR32) - 1);
        for (const ScannerEntry& earlier : entries) {
            if (earlier.productName == name) {
                // The number counts accepted entries, not lines. Room is kept for it: " #2" leaves
                // 30 of the 33 characters, so a second "usb" becomes "Tarnwick usb #2".
                const std::string number = " #" + std::to_string(entries.size() + 1);
                name = name.substr(0, sizeof(TW_STR32) - 1 - number.size()) + number;
            }
        }
        entries.push_back({name, address});
    }
    if (entries.empty()) entries.push_back({"Tarnwick", ""});
    return entries;
}

std::vector<ScannerEntry> ReadScannerList(const std::string& folder) {
    std::ifstream file(folder + "\\" + kScannerListName);
    std::ostringstream text;
    // A file that cannot be opened, or is empty, leaves the text empty, which the parser answers
    // with the default scanner.
    if (file) text << file.rdbuf();
    return ParseScannerList(text.str());
}

void FillIdentity(const ScannerEntry& scanner, TW_IDENTITY& identity) {
    // Saved before the whole structure is zeroed, or the assigned Id would be lost.
    const TW_UINT32 id = identity.Id;
    identity = {};
    identity.Id = id;
    identity.Version.MajorNum = TARNWICK_TWAIN_MAJOR;
    identity.Version.MinorNum = TARNWICK_TWAIN_MINOR;
    identity.Version.Language = 2;  // English
    identity.Version.Country = 1;   // USA
    CopyText(identity.Version.Info, sizeof identity.Version.Info, "Tarnwick " TARNWICK_TWAIN_VERSION);
    identity.ProtocolMajor = 2;
    identity.ProtocolMinor = 4;
    identity.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_DS2;
    CopyText(identity.Manufacturer, sizeof identity.Manufacturer, "Tarnwick");
    CopyText(identity.ProductFamily, sizeof identity.ProductFamily, "Tarnwick scanners");
    CopyText(identity.ProductName, sizeof identity.ProductName, scanner.productName);
}

}  // namespace tarnwick::twain
