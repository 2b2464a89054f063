#pragma once

#include <array>
#include <cstdint>

namespace ostrel {

// One output byte per input level 0-255.
using GammaCurve = std::array<std::uint8_t, 256>;

// curve[i] = floor(255 * (i / 255)^(1 / gamma) + 0.5), computed in double precision with the
// constant 1/255 the scanning software expects, so that its files compare byte for byte.
GammaCurve BuildGammaCurve(double gamma);

}  // namespace ostrel
