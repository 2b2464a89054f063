// The caller layer's scan modes by the names tarnscan and the test names use.
#pragma once

#include "scan_settings.h"

namespace tarnwick::test {

inline const char* ScanModeName(source::ScanMode mode) {
    switch (mode) {
        case source::ScanMode::Lineart: return "Lineart";
        case source::ScanMode::Gray: return "Gray";
        case source::ScanMode::Gray16: return "Gray16";
        case source::ScanMode::Color48: return "Color48";
        case source::ScanMode::Color: break;
    }
    return "Color";
}

}  // namespace tarnwick::test
