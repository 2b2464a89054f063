// Lengths in the units the layers speak: hundredths of an inch (the scanner's areas in the
// record), millimetres (what a person gives and reads) and pixels at a resolution. Every
// conversion between them is here.
#pragma once

namespace tarnwick::source {

inline constexpr double kMillimetresPerInch = 25.4;

// A count of units of which `perInch` make an inch (pixels at a resolution, or hundredths).
constexpr double UnitsToMillimetres(double units, double perInch) { return units * kMillimetresPerInch / perInch; }
constexpr double MillimetresToUnits(double millimetres, double perInch) {
    return millimetres * perInch / kMillimetresPerInch;
}

constexpr double HundredthsToMillimetres(double hundredths) { return UnitsToMillimetres(hundredths, 100); }
constexpr double MillimetresToInches(double millimetres) { return millimetres / kMillimetresPerInch; }

}  // namespace tarnwick::source
