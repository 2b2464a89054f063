// Lookup tables for the tone the scanner applies to 8-bit samples.
#pragma once

#include <array>
#include <cstdint>

#include "chart.h"

namespace tessport_sim {

using ToneLut = std::array<std::uint8_t, 256>;

// The gamma curve of `settings.gammaCode` followed by the downloaded table `table` when one
// was loaded.
ToneLut BuildToneLut(const ToneSettings& settings, ToneSettings::Table table);

}  // namespace tessport_sim
