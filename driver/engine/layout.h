// How both engines read the layout code of PMInitAcquire and the AcquireInfo status.
#pragma once

#include <cstdint>

#include "tarnwick/tarnwick.h"

namespace tarnwick {

// Layouts 1 and 3 deliver the lines of a call top-down, every other bottom-up.
inline bool LayoutIsTopDown(std::uint32_t layout) {
    return layout == TARNWICK_LAYOUT_TOP_DOWN_RGB || layout == TARNWICK_LAYOUT_TOP_DOWN;
}

// Only layout 1 keeps the scanner's component order (R, G, B); every other swaps it.
inline bool LayoutSwapsComponents(std::uint32_t layout) { return layout != TARNWICK_LAYOUT_TOP_DOWN_RGB; }

}  // namespace tarnwick
