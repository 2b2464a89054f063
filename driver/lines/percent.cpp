// Percentage helpers of the settings steps, in unsigned 32-bit arithmetic as the scanners'
// resolution and width figures expect (products wrap).
#include "line_routines.h"

namespace tarnwick {

std::uint32_t PercentOf(std::uint32_t a, std::uint32_t b) {
    return (a * b + 50) / 100;
}

std::uint32_t PercentOf16(std::uint32_t a, std::uint32_t b) {
    return PercentOf(a & 0xFFFF, b & 0xFFFF);
}

std::uint32_t PercentRatio(std::uint32_t a, std::uint32_t b) {
    // A zero base has no ratio; 0 keeps a settings step from dividing by zero.
    return b == 0 ? 0 : a * 100 / b;
}

}  // namespace tarnwick
