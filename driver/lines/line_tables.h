// The fixed lookup tables of the mapping routines, computed from their rules at compile time.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace tarnwick {

// Folds 256 grey levels onto 0-234: every eleventh level merges with its neighbour below,
// and the last three levels end the scale at 231, 232 and 234.
constexpr std::array<std::uint8_t, 256> MakeGrayFoldTable() {
    std::array<std::uint8_t, 256> table{};
    for (std::size_t i = 0; i <= 252; ++i) {
        table[i] = static_cast<std::uint8_t>(i - i / 11);
    }
    table[253] = 231;
    table[254] = 232;
    table[255] = 234;
    return table;
}

// Index a*64 + b*8 + c (three 3-bit values) -> index into a 6x6x6 colour cube.
constexpr std::array<std::uint8_t, 512> MakeColorCubeTable() {
    constexpr std::array<std::uint8_t, 8> levelOf3Bits{0, 1, 1, 2, 3, 4, 4, 5};
    std::array<std::uint8_t, 512> table{};
    for (std::size_t index = 0; index < table.size(); ++index) {
        const std::size_t a = index >> 6;
        const std::size_t b = (index >> 3) & 7;
        const std::size_t c = index & 7;
        table[index] = static_cast<std::uint8_t>(36 * levelOf3Bits[a] + 6 * levelOf3Bits[b] + levelOf3Bits[c]);
    }
    return table;
}

inline constexpr std::array<std::uint8_t, 256> GrayFoldTable = MakeGrayFoldTable();
inline constexpr std::array<std::uint8_t, 512> ColorCubeTable = MakeColorCubeTable();

static_assert(GrayFoldTable[11] == 10 && GrayFoldTable[252] == 230 && GrayFoldTable[255] == 234);
static_assert(ColorCubeTable[511] == 215 && ColorCubeTable[7] == 5 && ColorCubeTable[448] == 180);

}  // namespace tarnwick
