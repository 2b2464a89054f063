// Tables both engines share.
#pragma once

#include <array>
#include <cstdint>

namespace tarnwick {

struct HalftoneRow {
    std::uint8_t code;          // ESC 'B' value
    std::int8_t minimumDigit;   // lowest command-level digit (as a number) offering the row
};

inline constexpr std::array<HalftoneRow, 10> kHalftoneTable{{
    {0x01, 1}, {0x00, 1}, {0x10, 1}, {0x20, 1}, {0x80, 4},
    {0x90, 4}, {0xA0, 4}, {0xB0, 4}, {0x03, 5}, {0x00, 6},
}};

// The halftone code for a caller's index. An index past the table (the caller was told
// how many rows exist) falls back to row 0, the plain bi-level code.
inline std::uint8_t HalftoneCodeFor(std::uint32_t index) {
    return kHalftoneTable[index < kHalftoneTable.size() ? index : 0].code;
}

struct GammaCodeRow {
    std::uint16_t gammaX100;
    std::uint8_t code;
};

inline constexpr std::array<GammaCodeRow, 5> kGammaCodeTable{{
    {100, 0x01}, {220, 0x02}, {300, 0x00}, {280, 0x10}, {250, 0x20},
}};

}  // namespace tarnwick
