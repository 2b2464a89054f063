#include "negotiation.h"

#include <algorithm>

#include "units.h"

namespace tarnwick::twain {

Negotiation::Negotiation(const source::SettingsCatalogue& offered) : catalogue(offered) {
    dpi = catalogue.Defaults().resolution;
    frame = WholeArea();
}

source::ScanSource Negotiation::Source() const {
    return feederEnabled ? source::ScanSource::Adf : source::ScanSource::Flatbed;
}

source::ScanMode Negotiation::Mode() const {
    switch (pixelType) {
        case TWPT_BW: return source::ScanMode::Lineart;
        case TWPT_GRAY: return deep ? source::ScanMode::Gray16 : source::ScanMode::Gray;
        default: return deep ? source::ScanMode::Color48 : source::ScanMode::Color;
    }
}

double Negotiation::AreaWidth() const { return catalogue.Area(Source()).width / 100.0; }
double Negotiation::AreaHeight() const { return catalogue.Area(Source()).height / 100.0; }

double Negotiation::UnitsPerInch() const {
    switch (units) {
        case TWUN_CENTIMETERS: return 2.54;
        case TWUN_POINTS: return 72;
        case TWUN_PIXELS: return dpi;
        default: return 1;
    }
}

double Negotiation::ResolutionScale() const { return units == TWUN_PIXELS ? 1 : UnitsPerInch(); }

bool Negotiation::DeepAllowed() const {
    return mechanism == TWSX_MEMORY || (mechanism == TWSX_FILE && fileFormat == TWFF_TIFF);
}

bool Negotiation::FitFrame() {
    frame.right = std::min(frame.right, AreaWidth());
    frame.bottom = std::min(frame.bottom, AreaHeight());
    return frame.left >= 0 && frame.top >= 0 && frame.left < frame.right && frame.top < frame.bottom;
}

source::ScanSettings Negotiation::Settings() const {
    source::ScanSettings settings = catalogue.Defaults();
    settings.mode = Mode();
    settings.resolution = dpi;
    settings.source = Source();
    // A frame that reaches the area's edge leaves the extent open, so that the whole area is
    // scanned as every front end scans it (no rounding of a length converted back and forth).
    constexpr double mm = source::kMillimetresPerInch;
    settings.area.left = frame.left * mm;
    settings.area.top = frame.top * mm;
    if (frame.right < AreaWidth()) settings.area.width = (frame.right - frame.left) * mm;
    if (frame.bottom < AreaHeight()) settings.area.height = (frame.bottom - frame.top) * mm;
    settings.brightness = brightness;
    // The scanner's own level unless another was asked for, so that an untouched page is the one
    // every front end gives.
    if (pixelType == TWPT_BW && threshold != source::kScannerThreshold) {
        settings.threshold = static_cast<std::uint8_t>(threshold);
    }
    return settings;
}

}  // namespace tarnwick::twain
