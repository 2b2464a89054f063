// The resolutions offered to clients: a discrete list (clients crash on or misread ranges), the
// usual steps the scanner takes.
#pragma once

#include <cstdint>
#include <vector>

#include "settings_catalogue.h"

namespace tarnwick::escl {

inline constexpr std::uint16_t kDefaultResolution = 300;

std::vector<std::uint16_t> OfferedResolutions(const source::SettingsCatalogue& catalogue);

}  // namespace tarnwick::escl
