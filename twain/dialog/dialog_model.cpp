/*
 * Turns scan settings into the choices the dialog shows and back again, and maps the preview's
 * pixels to millimetres. ChoicesOf and SettingsOf are the two directions; both replace a source
 * the catalogue lacks by the flatbed, take the nearest offered resolution, and fit the area into
 * the whole area of the source they settled on. PreviewFrame uses one scale for both axes, and the
 * areas it makes from mouse points pass through the same fitting.
 */
#include "dialog_model.h"

#include <algorithm>
#include <cmath>

#include "units.h"

namespace tarnwick::twain_dialog {

namespace {

constexpr double kSmallestSideMm = 1;
constexpr std::uint32_t kPreviewDpi = 75;

// A side of a rectangle from `start` for `length`, cut to 0..`whole` and at least the smallest side.
void FitSide(double& start, double& length, double whole) {
    // The start is settled first because the room left for the length depends on it. On a side of
    // 210 mm, a start of 300 becomes 209 and a length of 50 then becomes 1. The inner max keeps
    // the upper bound from falling below the lower one, which std::clamp does not allow.
    start = std::clamp(start, 0.0, std::max(0.0, whole - kSmallestSideMm));
    length = std::clamp(length, kSmallestSideMm, std::max(kSmallestSideMm, whole - start));
}

}  // namespace

AreaMm WholeArea(const SettingsCatalogue& catalogue, ScanSource source) {
    const source::AreaSize size = catalogue.Area(source);
    return {0, 0, source::HundredthsToMillimetres(size.width), source::HundredthsToMillimetres(size.height)};
}

AreaMm FitIntoArea(const AreaMm& asked, const AreaMm& whole) {
    AreaMm fitted = asked;
    FitSide(fitted.left, fitted.width, whole.width);
    FitSide(fitted.top, fitted.height, whole.height);
    return fitted;
}

PreviewFrame::PreviewFrame(const AreaMm& whole, int frameWidth, int frameHeight) : whole_(whole) {
    // An empty page or frame leaves the scale at 0, which XToMm and YToMm test before they divide.
    if (whole.width <= 0 || whole.height <= 0 || frameWidth <= 0 || frameHeight <= 0) return;
    // The tighter side decides: 200 x 300 mm in 300 x 300 pixels gives min(1.5, 1) = 1 pixel per
    // millimetre and a page of 200 x 300 pixels.
    pixelsPerMm_ = std::min(frameWidth / whole.width, frameHeight / whole.height);
    pageWidth_ = std::min(frameWidth, static_cast<int>(std::lround(whole.width * pixelsPerMm_)));
    pageHeight_ = std::min(frameHeight, static_cast<int>(std::lround(whole.height * pixelsPerMm_)));
}

double PreviewFrame::XToMm(int x) const {
    return pixelsPerMm_ > 0 ? std::clamp(x / pixelsPerMm_, 0.0, whole_.width) : 0;
}

double PreviewFrame::YToMm(int y) const {
    return pixelsPerMm_ > 0 ? std::clamp(y / pixelsPerMm_, 0.0, whole_.height) : 0;
}

AreaMm PreviewFrame::AreaBetween(int x1, int y1, int x2, int y2) const {
    const double left = XToMm(std::min(x1, x2));
    const double top = YToMm(std::min(y1, y2));
    return FitIntoArea({left, top, XToMm(std::max(x1, x2)) - left, YToMm(std::max(y1, y2)) - top}, whole_);
}

PreviewFrame::Pixels PreviewFrame::PixelsOf(const AreaMm& area) const {
    const auto toPixels = [this](double mm) { return static_cast<int>(std::lround(mm * pixelsPerMm_)); };
    return {toPixels(area.left), toPixels(area.top), toPixels(area.left + area.width),
            toPixels(area.top + area.height)};
}

DialogChoices ChoicesOf(const SettingsCatalogue& catalogue, const ScanSettings& settings) {
    DialogChoices choices;
    choices.mode = settings.mode;
    choices.resolution = catalogue.NearestResolution(settings.resolution);
    choices.source = catalogue.Offers(settings.source) ? settings.source : ScanSource::Flatbed;
    const AreaMm whole = WholeArea(catalogue, choices.source);
    const source::AreaRequest& area = settings.area;
    const double left = area.left.value_or(0);
    const double top = area.top.value_or(0);
    // An absent width or height runs to the far edge: with a whole width of 210 and a left of 50
    // it becomes 160.
    choices.area = FitIntoArea(
        {left, top, area.width.value_or(whole.width - left), area.height.value_or(whole.height - top)}, whole);
    choices.brightnessStep = source::kBrightness.StepOf(settings.brightness);
    return choices;
}

ScanSettings SettingsOf(const SettingsCatalogue& catalogue, const DialogChoices& choices, const ScanSettings& base) {
    // Starting from the base keeps the settings that the dialog has no control for.
    ScanSettings settings = base;
    settings.mode = choices.mode;
    settings.resolution = catalogue.NearestResolution(choices.resolution);
    settings.source = catalogue.Offers(choices.source) ? choices.source : ScanSource::Flatbed;
    const AreaMm area = FitIntoArea(choices.area, WholeArea(catalogue, settings.source));
    settings.area = {area.left, area.top, area.width, area.height};
    const source::IntegerRange steps = source::kBrightness.StepRange();
    settings.brightness = source::kBrightness.ValueOfStep(std::clamp(choices.brightnessStep, steps.low, steps.high));
    return settings;
}

std::uint16_t PreviewResolution(const SettingsCatalogue& catalogue) { return catalogue.NearestResolution(kPreviewDpi); }

bool CanPreview(ScanSource source) { return source != ScanSource::Adf; }

}  // namespace tarnwick::twain_dialog
