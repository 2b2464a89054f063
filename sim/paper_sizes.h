// The paper sizes a scanner can detect, in the order of the status bits that report them.
#pragma once

#include <cstdint>
#include <string_view>

namespace tessport_sim {

struct PaperSize {
    std::string_view name;       // option value, e.g. "a4"
    std::uint32_t width;         // hundredths of an inch
    std::uint32_t height;
    std::uint16_t statusBits;    // first status byte in the high byte, second in the low byte
};

// Null for an unknown name.
const PaperSize* FindPaperSize(std::string_view name);

// Pixels at `dpi` for a length in hundredths of an inch.
inline std::uint32_t HundredthsToPixels(std::uint32_t hundredths, std::uint32_t dpi) {
    return static_cast<std::uint32_t>(static_cast<std::uint64_t>(hundredths) * dpi / 100);
}

}  // namespace tessport_sim
