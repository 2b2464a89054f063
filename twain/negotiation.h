// The settings an application negotiates through capabilities, held in TWAIN's terms, and what
// they ask of the scanner: the ScanSettings of the next page. Lengths are held in inches, so that
// a change of units or resolution leaves the area where it was.
#pragma once

#include "settings_catalogue.h"
#include "twain_defs.h"

namespace tarnwick::twain {

struct InchFrame {
    double left = 0, top = 0, right = 0, bottom = 0;
    bool operator==(const InchFrame&) const = default;
};

struct Negotiation {
    explicit Negotiation(const source::SettingsCatalogue& offered);

    source::SettingsCatalogue catalogue;
    TW_INT16 transferCount = -1;  // -1: as many as there are
    TW_UINT16 mechanism = TWSX_NATIVE;
    TW_UINT16 pixelType = TWPT_RGB;
    bool deep = false;  // 16 bits per sample
    TW_UINT16 units = TWUN_INCHES;
    std::uint16_t dpi = 0;
    InchFrame frame;
    TW_UINT16 paperSize = TWSS_NONE;
    bool feederEnabled = false;
    std::int32_t brightness = 0;
    std::int32_t threshold = source::kScannerThreshold;
    TW_UINT16 fileFormat = TWFF_TIFF;

    source::ScanSource Source() const;
    source::ScanMode Mode() const;
    // The area of the source in use, in inches.
    double AreaWidth() const;
    double AreaHeight() const;
    // A frame of the whole area of the source in use.
    InchFrame WholeArea() const { return {0, 0, AreaWidth(), AreaHeight()}; }
    // How many of the current unit make an inch; resolutions are per inch in pixel units.
    double UnitsPerInch() const;
    double ResolutionScale() const;
    // 16 bits per sample go out through memory and TIFF files only.
    bool DeepAllowed() const;
    // Keeps the frame inside the area of the source in use; false when nothing of it is left.
    bool FitFrame();
    source::ScanSettings Settings() const;
};

}  // namespace tarnwick::twain
