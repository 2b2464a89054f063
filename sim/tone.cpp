#include "tone.h"

#include <cmath>

namespace tessport_sim {

namespace {

// The picture on the platen is encoded for a display gamma of 2.2, so code 0x02 leaves samples
// as they are and the other codes re-encode them for their gamma. Codes without a curve (the
// driver's code for downloaded tables, for example) leave samples unchanged as well.
double GammaOfCode(std::uint8_t code) {
    switch (code) {
        case 0x01: return 1.0;
        case 0x00: return 3.0;
        case 0x10: return 2.8;
        case 0x20: return 2.5;
        default: return 2.2;
    }
}

}  // namespace

ToneLut BuildToneLut(const ToneSettings& settings, ToneSettings::Table table) {
    ToneLut lut{};
    double exponent = 2.2 / GammaOfCode(settings.gammaCode);
    for (int i = 0; i < 256; ++i) {
        double curved = 255.0 * std::pow(i / 255.0, exponent) + 0.5;
        std::uint8_t value = static_cast<std::uint8_t>(curved);
        lut[i] = settings.loaded[table] ? settings.tables[table][value] : value;
    }
    return lut;
}

}  // namespace tessport_sim
