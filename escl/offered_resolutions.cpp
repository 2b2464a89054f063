/*
 * Keeps the usual steps that lie within the scanner's range, ends included, in rising order; when
 * none does, the resolution nearest the default stands alone, so the list is never empty.
 */
#include "offered_resolutions.h"

namespace tarnwick::escl {

std::vector<std::uint16_t> OfferedResolutions(const source::SettingsCatalogue& catalogue) {
    static constexpr std::uint16_t kSteps[] = {75, 100, 150, 200, 300, 400, 600, 1200};
    std::vector<std::uint16_t> offered;
    for (std::uint16_t dpi : kSteps) {
        if (dpi >= catalogue.lowResolution && dpi <= catalogue.highResolution) offered.push_back(dpi);
    }
    if (offered.empty()) offered.push_back(catalogue.NearestResolution(kDefaultResolution));
    return offered;
}

}  // namespace tarnwick::escl
