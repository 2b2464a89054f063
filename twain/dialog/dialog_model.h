// What the scan dialog shows and hands back, apart from its windows: the scan area in
// millimetres, the preview's place in its frame, and the settings a set of choices makes.
#pragma once

#include <cstdint>

#include "scan_settings.h"
#include "settings_catalogue.h"

namespace tarnwick::twain_dialog {

using source::ScanSettings;
using source::ScanSource;
using source::SettingsCatalogue;

// A rectangle of the scanner's area in millimetres from its top-left corner.
struct AreaMm {
    double left = 0;
    double top = 0;
    double width = 0;
    double height = 0;
};

// The whole area of a source, in millimetres.
AreaMm WholeArea(const SettingsCatalogue& catalogue, ScanSource source);

// `asked` moved and cut so that it lies inside `whole`; a width or height left below a
// millimetre is made one, so that a window always holds pixels.
AreaMm FitIntoArea(const AreaMm& asked, const AreaMm& whole);

// The page drawn in a frame of `frameWidth` x `frameHeight` pixels: as large as fits, keeping its
// proportions, from the frame's top-left corner.
class PreviewFrame {
public:
    PreviewFrame(const AreaMm& whole, int frameWidth, int frameHeight);
    int PageWidth() const { return pageWidth_; }
    int PageHeight() const { return pageHeight_; }
    // The area between two points of the frame (in either order), cut at the page's edges.
    AreaMm AreaBetween(int x1, int y1, int x2, int y2) const;
    // An area's rectangle in the frame: left, top, right, bottom (exclusive).
    struct Pixels {
        int left, top, right, bottom;
    };
    Pixels PixelsOf(const AreaMm& area) const;

private:
    double XToMm(int x) const;
    double YToMm(int y) const;

    AreaMm whole_;
    double pixelsPerMm_ = 0;
    int pageWidth_ = 0;
    int pageHeight_ = 0;
};

// What the user chose in the dialog, in the dialog's own terms.
struct DialogChoices {
    source::ScanMode mode = source::ScanMode::Color;
    std::uint32_t resolution = 0;
    ScanSource source = ScanSource::Flatbed;
    AreaMm area;
    std::int32_t brightnessStep = 0;
};

// The choices shown for `settings` (the area given in full: absent values take the source's).
DialogChoices ChoicesOf(const SettingsCatalogue& catalogue, const ScanSettings& settings);

// `base` with the choices put in: a resolution the scanner takes, an area inside the source's,
// the brightness on the record's scale.
ScanSettings SettingsOf(const SettingsCatalogue& catalogue, const DialogChoices& choices, const ScanSettings& base);

// The preview's resolution: 75 dpi, or the nearest the scanner takes.
std::uint16_t PreviewResolution(const SettingsCatalogue& catalogue);

// Whether a source can be previewed: a preview from the feeder would take the user's sheet.
bool CanPreview(ScanSource source);

}  // namespace tarnwick::twain_dialog
