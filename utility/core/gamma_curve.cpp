/*
 * Builds a 256-entry lookup table. Gamma must be positive; with 2.0, level 64 gives 255 * sqrt(64
 * / 255) + 0.5 = 128.25, stored as 128.
 */
#include "gamma_curve.h"

#include <cmath>

namespace ostrel {

GammaCurve BuildGammaCurve(double gamma) {
    constexpr double kInverseFullScale = 0.00392156862745098;
    GammaCurve curve{};
    for (std::size_t level = 0; level < curve.size(); ++level) {
        const double scaled = 255.0 * std::pow(static_cast<double>(level) * kInverseFullScale, 1.0 / gamma) + 0.5;
        curve[level] = static_cast<std::uint8_t>(std::floor(scaled));
    }
    return curve;
}

}  // namespace ostrel
