// What both engines know alike about the scanners and the caller's record: the halftone and
// gamma codes, the dropout colours, the models whose resolutions count double and their code
// names, the record's fixed values and level class, the steps of brightness and sharpness, and
// the standard block size.
#pragma once

#include <array>
#include <cstdint>
#include <cstring>

#include "tarnwick/record.h"

namespace tarnwick {

// The standard transfer (block) buffer: what Open sets and what AcquireInfo status
// TARNWICK_ACQUIRE_LARGE_BUFFER asks for.
inline constexpr std::uint32_t kStandardBlockSize = 65280;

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

// The gamma values of the public header and, in the same order, the scanner's code for each.
inline constexpr std::array<std::uint16_t, TARNWICK_GAMMA_COUNT> kGammaX100 = TARNWICK_GAMMA_X100_VALUES;
inline constexpr std::array<std::uint8_t, TARNWICK_GAMMA_COUNT> kGammaCodes{0x01, 0x02, 0x20, 0x10, 0x00};

// The colour code that scans only the record's dropout channel (1 red, 2 green, 3 blue).
inline std::uint8_t DropoutColour(std::uint16_t channel) {
    switch (channel) {
        case 1: return 0x10;
        case 2: return 0x20;
        case 3: return 0x30;
        default: return 0x00;
    }
}

// The record's brightness and sharpness as the scanner's steps.
inline std::uint8_t BrightnessSetting(const ScannerRecord& record) {
    return static_cast<std::uint8_t>(record.brightness / TARNWICK_BRIGHTNESS_STEP);
}
inline std::uint8_t SharpnessSetting(const ScannerRecord& record) {
    return static_cast<std::uint8_t>(record.sharpness / TARNWICK_SHARPNESS_STEP);
}

// Model names are 16 characters, blank-padded.
inline constexpr std::uint32_t kModelNameLength = 16;
inline constexpr char kDoubledCodeName[8] = "MOSKARD";
inline constexpr char kPlainCodeName[8] = "VARDO  ";

struct DoubledModel {
    const char* name;
    bool speaksFs;  // the FS engine knows it (and writes its code name)
};

// Models whose listed resolutions stop at half of what they scan; their code name is MOSKARD.
inline constexpr std::array<DoubledModel, 5> kDoubledModels{{
    {"SCANNER TQ-4200 ", false},
    {"TQ-420XR        ", false},
    {"SCANNER TQ-31200", false},
    {"SCANNER TQ-5800X", true},
    {"SCANNER TQ-71200", true},
}};

// Whether the (blank-padded) name is a doubled model; fsOnly asks among the FS ones.
inline bool IsDoubledModel(const char* name, bool fsOnly) {
    for (const DoubledModel& model : kDoubledModels) {
        if ((!fsOnly || model.speaksFs) && std::strcmp(name, model.name) == 0) return true;
    }
    return false;
}

// The record fields every identification writes alike, the level class among them.
inline void WriteFixedRecordValues(ScannerRecord& record, std::uint32_t commandLevel) {
    record.fixedValueA = 1;
    record.fixedValueB = 50;
    record.fixedValueC = 200;
    if (commandLevel == 1) {
        record.levelClass = 4;
    } else if (commandLevel >= 2 && commandLevel <= 4) {
        record.levelClass = 5;
    } else {
        record.levelClass = 6;
    }
}

}  // namespace tarnwick
