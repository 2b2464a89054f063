#pragma once

#include <cstdint>
#include <string>

#include "interface_code.h"
#include "settings_store.h"

namespace ostrel {

// What identifies this scanner to the Brevant driver and the Halvane server.
struct ScannerIdentity {
    std::string description;
    std::uint32_t interfaceCode = 0;
};

// The default scanner one program has stored: "SelectedScanner" and "PrimaryInterface".
struct DefaultScanner {
    std::string selection;
    std::uint32_t interfaceCode = kInterfaceNone;

    bool Names(const ScannerIdentity& scanner) const;
};

// The page's choices for both programs, read when the page opens, changed by the check boxes
// and written on apply. Halvane's values are read and written only when Halvane is installed.
class DefaultScanners {
public:
    DefaultScanners() = default;

    void Load(SettingsStore& store, std::string brevantKey, std::string halvaneKey, bool halvanePresent);
    const DefaultScanner& Brevant() const { return brevant_; }
    const DefaultScanner& Halvane() const { return halvane_; }
    std::uint32_t HalvaneAutoSearch() const { return halvaneAutoSearch_; }
    bool HalvanePresent() const { return halvanePresent_; }

    void ChooseBrevant(bool chosen, const ScannerIdentity& scanner);
    // Halvane searches for a scanner by itself only while none is chosen.
    void ChooseHalvane(bool chosen, const ScannerIdentity& scanner);

    // Writes every value whether or not it changed; failures are not reported to the user.
    void Apply(SettingsStore& store) const;

private:
    std::string brevantKey_;
    std::string halvaneKey_;
    bool halvanePresent_ = false;
    DefaultScanner brevant_;
    DefaultScanner halvane_;
    // Kept across pages: only the Halvane check box changes it.
    std::uint32_t halvaneAutoSearch_ = 0;
};

}  // namespace ostrel
