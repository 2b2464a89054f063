/*
 * Looks up a gamma's scanner code and counts the halftone rows that the level digit in the
 * caller's record offers, both from shared tables.
 */
#include "scan_engine.h"

#include "shared_tables.h"

namespace tarnwick {

std::uint8_t ScanEngine::GammaCode(std::uint16_t gammaX100) {
    for (std::size_t i = 0; i < kGammaX100.size(); ++i) {
        if (kGammaX100[i] == gammaX100) return kGammaCodes[i];
    }
    // A gamma without an exact match gets this code.
    return 0x02;
}

std::uint16_t ScanEngine::HalftoneCount() const {
    const int digit = static_cast<std::int8_t>(Record().levelString[1]) - '0';
    std::uint16_t count = 0;
    while (count < kHalftoneTable.size() && kHalftoneTable[count].minimumDigit <= digit) ++count;
    return count;
}

}  // namespace tarnwick
