/*
 * Answers questions about modes, sources and gamma from constant tables, and builds one scanner's
 * catalogue from its record. Single-mode lookups go through ChoiceOf, while DepthsOf and
 * ModeAtDepth walk the table by family. CatalogueOf fills in the limits that NearestResolution and
 * Offers later check against, and Defaults passes its starting resolution through the same clamp.
 */
#include "settings_catalogue.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "scanner_session.h"

namespace tarnwick::source {

namespace {

// The mode must have a row in kModeChoices, because the search result is dereferenced directly.
const ModeChoice& ChoiceOf(ScanMode mode) {
    return *std::find_if(kModeChoices.begin(), kModeChoices.end(),
                         [mode](const ModeChoice& choice) { return choice.mode == mode; });
}

}  // namespace

const char* ModeName(ScanMode mode) { return ChoiceOf(mode).name; }

std::uint32_t DepthOf(ScanMode mode) { return ChoiceOf(mode).depth; }

ScanMode FamilyOf(ScanMode mode) { return ChoiceOf(mode).family; }

std::vector<std::uint32_t> DepthsOf(ScanMode family) {
    std::vector<std::uint32_t> depths;
    for (const ModeChoice& choice : kModeChoices) {
        // Matches on the family column, so a 16-bit mode passed as the family gives an empty list.
        if (choice.family == family) depths.push_back(choice.depth);
    }
    std::sort(depths.begin(), depths.end());
    return depths;
}

std::optional<ScanMode> ModeAtDepth(ScanMode mode, std::uint32_t depth) {
    const ModeChoice& named = ChoiceOf(mode);
    // A mode of the lowest depth of its family takes the others too; a deeper one only its own.
    const bool lowest = DepthsOf(named.family).front() == named.depth;
    // Gray at 16 passes because 8 is its family's lowest depth, and the walk gives Gray16. Gray16
    // at 8 meets only the Gray row, a different mode, and gives nothing.
    for (const ModeChoice& choice : kModeChoices) {
        if (choice.family == named.family && choice.depth == depth && (lowest || choice.mode == mode)) {
            return choice.mode;
        }
    }
    return std::nullopt;
}

const char* SourceName(ScanSource source) {
    switch (source) {
        case ScanSource::Adf: return "ADF";
        case ScanSource::Transparency: return "Transparency";
        case ScanSource::Flatbed: break;
    }
    return "Flatbed";
}

std::string GammaText(std::uint16_t gammaX100) {
    char text[16];
    std::snprintf(text, sizeof text, "%.1f", gammaX100 / 100.0);
    return text;
}

std::optional<std::uint16_t> ListedGamma(double gamma) {
    for (std::uint16_t listed : kGammaX100) {
        // The tolerance applies after scaling by 100, so it absorbs floating-point rounding only:
        // 2.2 finds a listed 220, while 2.201 becomes 220.1 and does not.
        if (std::fabs(gamma * 100 - listed) < 0.01) return listed;
    }
    return std::nullopt;
}

bool SettingsCatalogue::Offers(ScanSource source) const {
    return std::find(sources.begin(), sources.end(), source) != sources.end();
}

std::uint16_t SettingsCatalogue::NearestResolution(std::uint32_t dpi) const {
    // Both bounds are 16-bit, so the clamped value survives the cast: with limits 50 and 1200,
    // 5000 gives 1200 and 0 gives 50.
    return static_cast<std::uint16_t>(std::clamp<std::uint32_t>(dpi, lowResolution, highResolution));
}

ScanSettings SettingsCatalogue::Defaults() const {
    ScanSettings settings;
    settings.resolution = NearestResolution(settings.resolution);
    return settings;
}

SettingsCatalogue CatalogueOf(const ScannerRecord& record, bool hasFocus, bool canMirror) {
    SettingsCatalogue catalogue;
    const IntegerRange resolutions = ResolutionRange(record);
    catalogue.lowResolution = static_cast<std::uint16_t>(resolutions.low);
    catalogue.highResolution = static_cast<std::uint16_t>(resolutions.high);
    catalogue.sources = {ScanSource::Flatbed};
    if (record.optionKind == TARNWICK_OPTION_ADF) catalogue.sources.push_back(ScanSource::Adf);
    if (record.optionKind == TARNWICK_OPTION_TPU) catalogue.sources.push_back(ScanSource::Transparency);
    catalogue.flatbedArea = SourceArea(record, ScanSource::Flatbed);
    // One area serves the feeder and the transparency unit alike, since Area() returns it for
    // every source but the flatbed.
    catalogue.optionArea = SourceArea(record, ScanSource::Adf);
    catalogue.hasFocus = hasFocus;
    catalogue.canMirror = canMirror;
    return catalogue;
}

SettingsCatalogue CatalogueOf(const ScannerSession& session) {
    return CatalogueOf(session.Record(), session.HasFocusControl(), session.CanMirror());
}

}  // namespace tarnwick::source
