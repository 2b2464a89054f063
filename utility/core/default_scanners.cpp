/*
 * Keeps the default scanner choice of two programs in memory between reading and writing the
 * settings store. Load must run before Apply, since it supplies the keys and tells whether Halvane
 * takes part. The Choose methods change only memory, and nothing reaches the store until Apply.
 */
#include "default_scanners.h"

#include <utility>

#include "interface_code.h"

namespace ostrel {

namespace {

constexpr const char* kSelectedScanner = "SelectedScanner";
constexpr const char* kPrimaryInterface = "PrimaryInterface";
constexpr const char* kEnableAutoSearch = "EnableAutoSearch";

// A stored selection is kept whole, even beyond 79 characters: it never equals a description
// (those are at most 79 bytes) and is written back unchanged, so another scanner's entry is
// neither cut nor mistaken for this one.
DefaultScanner ReadDefaultScanner(SettingsStore& store, const std::string& key) {
    DefaultScanner stored;
    // An absent value becomes an empty selection or kInterfaceNone, the same state as "no scanner
    // chosen".
    stored.selection = store.ReadText(key.c_str(), kSelectedScanner).value_or("");
    stored.interfaceCode = store.ReadNumber(key.c_str(), kPrimaryInterface).value_or(kInterfaceNone);
    return stored;
}

void WriteDefaultScanner(SettingsStore& store, const std::string& key, const DefaultScanner& scanner) {
    store.WriteText(key.c_str(), kSelectedScanner, scanner.selection);
    store.WriteNumber(key.c_str(), kPrimaryInterface, scanner.interfaceCode);
}

// Unchecking gives an empty choice whatever was stored before, so a different scanner's selection
// is dropped too.
DefaultScanner Choice(bool chosen, const ScannerIdentity& scanner) {
    if (chosen) {
        return DefaultScanner{scanner.description, scanner.interfaceCode};
    }
    return DefaultScanner{};
}

}  // namespace

bool DefaultScanner::Names(const ScannerIdentity& scanner) const {
    // Both parts must match: the same description on another interface does not count as this
    // scanner.
    return selection == scanner.description && interfaceCode == scanner.interfaceCode;
}

void DefaultScanners::Load(SettingsStore& store, std::string brevantKey, std::string halvaneKey, bool halvanePresent) {
    brevantKey_ = std::move(brevantKey);
    halvaneKey_ = std::move(halvaneKey);
    halvanePresent_ = halvanePresent;
    brevant_ = ReadDefaultScanner(store, brevantKey_);
    // Without Halvane its choice is reset, so nothing from an earlier Load remains.
    // halvaneAutoSearch_ is left alone.
    halvane_ = halvanePresent_ ? ReadDefaultScanner(store, halvaneKey_) : DefaultScanner{};
}

void DefaultScanners::ChooseBrevant(bool chosen, const ScannerIdentity& scanner) {
    brevant_ = Choice(chosen, scanner);
}

void DefaultScanners::ChooseHalvane(bool chosen, const ScannerIdentity& scanner) {
    halvane_ = Choice(chosen, scanner);
    halvaneAutoSearch_ = chosen ? 0 : 1;
}

void DefaultScanners::Apply(SettingsStore& store) const {
    WriteDefaultScanner(store, brevantKey_, brevant_);
    // Keeps Apply from writing Halvane values where the program is absent.
    if (halvanePresent_) {
        WriteDefaultScanner(store, halvaneKey_, halvane_);
        store.WriteNumber(halvaneKey_.c_str(), kEnableAutoSearch, halvaneAutoSearch_);
    }
}

}  // namespace ostrel
