// A scanner with a flatbed (8.5 x 11.7 in) and a feeder (8.5 x 14 in), 50 to 1200 dpi: what the
// scan settings are read against in the tests and the fuzz target.
#pragma once

#include "settings_catalogue.h"

namespace tarnwick::escl {

inline source::SettingsCatalogue FlatbedAndFeeder() {
    source::SettingsCatalogue catalogue;
    catalogue.lowResolution = 50;
    catalogue.highResolution = 1200;
    catalogue.sources = {source::ScanSource::Flatbed, source::ScanSource::Adf};
    catalogue.flatbedArea = {850, 1170};
    catalogue.optionArea = {850, 1400};
    return catalogue;
}

}  // namespace tarnwick::escl
