// The option unit control value the scanner accepts for a caller's selection.
#pragma once

#include <cstdint>

#include "tarnwick/record.h"

namespace tarnwick::fs {

// A TPU, and an ADF without its first capability, know only on (1) and off (0); an ADF
// with it, or a scanner without option unit, gets the value as it is.
inline std::uint32_t OptionControlValue(const ScannerRecord& record, std::uint32_t value) {
    const bool onOffOnly = record.optionKind == TARNWICK_OPTION_TPU ||
                           (record.optionKind == TARNWICK_OPTION_ADF && record.optionCapA == 0);
    return value != 0 && onOffOnly ? 1 : value;
}

}  // namespace tarnwick::fs
