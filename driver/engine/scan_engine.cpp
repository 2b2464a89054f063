#include "scan_engine.h"

#include "shared_tables.h"

namespace tarnwick {

std::uint8_t ScanEngine::GammaCode(std::uint16_t gammaX100) {
    for (const GammaCodeRow& row : kGammaCodeTable) {
        if (row.gammaX100 == gammaX100) return row.code;
    }
    return 0x02;
}

std::uint16_t ScanEngine::HalftoneCount() const {
    const int digit = static_cast<std::int8_t>(Record().levelString[1]) - '0';
    std::uint16_t count = 0;
    while (count < kHalftoneTable.size() && kHalftoneTable[count].minimumDigit <= digit) ++count;
    return count;
}

}  // namespace tarnwick
