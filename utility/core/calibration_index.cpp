/*
 * Converts a calibration index into the forms its users need: a stored number, a gamma, a grey
 * level, a text and a scroll position. Reading and scrolling clamp the index, while storing, gamma
 * and text take it as given.
 */
#include "calibration_index.h"

#include <algorithm>
#include <array>
#include <cstdio>

namespace ostrel {

namespace {

// Needs one level per index, 21 in all: a missing initialiser would still compile and leave a zero
// at the end.
constexpr std::array<std::uint8_t, kMaxCalibrationIndex + 1> kGreyLevels = {
    81, 95, 108, 118, 128, 136, 144, 150, 156, 161, 166, 170, 174, 177, 181, 183, 186, 189, 191, 194, 196};

}  // namespace

int ClampCalibrationIndex(std::uint32_t stored) {
    // Made signed before clamping, so that 0xFFFFFFFF counts as -1 and gives 0 rather than 20.
    const auto value = static_cast<std::int32_t>(stored);
    return std::clamp(value, kMinCalibrationIndex, kMaxCalibrationIndex);
}

int ReadCalibrationIndex(SettingsStore& store) {
    return ClampCalibrationIndex(store.ReadNumber(kScreenCalKey, kGammaIndexValue).value_or(0));
}

void StoreCalibrationIndex(SettingsStore& store, int index) {
    store.WriteNumber(kScreenCalKey, kGammaIndexValue, static_cast<std::uint32_t>(index));
}

double GammaForIndex(int index) {
    return (index + 10) * 0.1;
}

std::uint8_t GreyLevelForIndex(int index) {
    return kGreyLevels[static_cast<std::size_t>(std::clamp(index, kMinCalibrationIndex, kMaxCalibrationIndex))];
}

std::string DisplayValueText(int index) {
    char text[16];
    std::snprintf(text, sizeof text, "%2.1f", 1.0 + 0.1 * index);
    return text;
}

std::optional<int> ScrolledIndex(int index, unsigned request, int thumbPosition) {
    int next = index;
    switch (request) {
        case kScrollLineLeft:
        case kScrollPageLeft:
            // A page request moves one step, just like a line request.
            next = std::max(index - 1, kMinCalibrationIndex);
            break;
        case kScrollLineRight:
        case kScrollPageRight:
            next = std::min(index + 1, kMaxCalibrationIndex);
            break;
        case kScrollThumbPosition:
        case kScrollThumbTrack:
            next = std::clamp(thumbPosition, kMinCalibrationIndex, kMaxCalibrationIndex);
            break;
        // Other request codes leave `next` equal to `index`, which ends in "no change" below.
        default:
            break;
    }
    if (next == index) {
        return std::nullopt;
    }
    return next;
}

}  // namespace ostrel
