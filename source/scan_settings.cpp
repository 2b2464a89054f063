/*
 * Translates a page's settings into the caller's fields of the ScannerRecord, and reads the
 * scanner's limits back from that same record. ScannerSession::Prepare checks the resolution and
 * fits the window against those limits first, and calls ApplyScanSettings last. Nothing here
 * validates or reports failure, so values must arrive already checked.
 */
#include "scan_settings.h"

#include <algorithm>

namespace tarnwick::source {

std::uint32_t PixelTypeFor(ScanMode mode) {
    switch (mode) {
        case ScanMode::Lineart: return TARNWICK_PIXEL_BILEVEL;
        case ScanMode::Gray: return TARNWICK_PIXEL_GRAY8;
        case ScanMode::Gray16: return TARNWICK_PIXEL_GRAY16;
        case ScanMode::Color48: return TARNWICK_PIXEL_RGB48;
        case ScanMode::Color: break;
    }
    // Color and any value outside the enumerators end here; PixelKindFor falls back the same way,
    // so the record and the row reader agree on the format.
    return TARNWICK_PIXEL_RGB24;
}

PixelKind PixelKindFor(ScanMode mode) {
    switch (mode) {
        case ScanMode::Lineart: return PixelKind::Bilevel;
        case ScanMode::Gray: return PixelKind::Gray8;
        case ScanMode::Gray16: return PixelKind::Gray16;
        case ScanMode::Color48: return PixelKind::Rgb48;
        case ScanMode::Color: break;
    }
    return PixelKind::Rgb24;
}

std::uint8_t AreaSelectFor(ScanSource source) { return source == ScanSource::Flatbed ? 0 : 1; }

AreaSize SourceArea(const ScannerRecord& record, ScanSource source) {
    if (source == ScanSource::Flatbed) return {record.mainWidth, record.mainHeight};
    return {record.optionWidth, record.optionHeight};
}

IntegerRange ResolutionRange(const ScannerRecord& record) {
    const std::uint16_t first = record.lowResolution;  // copies: the record's fields are packed
    const std::uint16_t second = record.highResolution;
    // Sorted because IntegerRange::Contains needs low <= high: fields holding 600 and 75 give
    // 75..600.
    return {std::min(first, second), std::max(first, second)};
}

void ApplyScanSettings(const ScanSettings& settings, const ScanWindow& window, ScannerRecord& record) {
    record.pixelType = PixelTypeFor(settings.mode);
    record.reduceDepth = 0;
    record.resolution = settings.resolution;
    record.zoomPercent = 100;
    record.areaSelect = AreaSelectFor(settings.source);
    // The ESC engine reads the window in pixels, the FS engine its origin in 1/100 inch.
    record.imageWidth = window.widthPixels;
    record.imageHeight = window.heightPixels;
    record.imageLeft = window.leftPixels;
    record.imageTop = window.topPixels;
    record.areaLeft = window.left;
    record.areaTop = window.top;
    record.brightness = settings.brightness;
    record.sharpness = settings.sharpness;
    record.gammaX100 = settings.gammaX100;
    // -1 stands for an absent threshold, since 0 is a value a user can set; 16 bits keep 255
    // positive.
    record.threshold = settings.threshold ? static_cast<std::int16_t>(*settings.threshold) : std::int16_t{-1};
    record.mirror = settings.mirror ? 1 : 0;
    // Written on every call, so no value from an earlier page stays in the record.
    record.halftoneIndex = 0;
    record.invertBilevel = 0;
    record.downloadTone = 0;
    record.downloadMatrix = 0;
    record.dropoutMode = 0;
}

}  // namespace tarnwick::source
