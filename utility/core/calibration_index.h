#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "settings_store.h"

namespace ostrel {

// The calibration index 0-20 stands for the display gamma 1.0-3.0 in steps of 0.1.
inline constexpr int kMinCalibrationIndex = 0;
inline constexpr int kMaxCalibrationIndex = 20;

// A stored "GammaIndex" is read as a signed 32-bit number and brought into 0-20, so that the
// grey table and the scroll bar are never indexed outside their range.
int ClampCalibrationIndex(std::uint32_t stored);

// Where the chosen index is kept between runs.
inline constexpr const char* kScreenCalKey = "SOFTWARE\\VARDO\\SCREENCAL";
inline constexpr const char* kGammaIndexValue = "GammaIndex";

// The stored index (0 when absent), clamped to 0-20.
int ReadCalibrationIndex(SettingsStore& store);
void StoreCalibrationIndex(SettingsStore& store, int index);

// Gamma written to the calibration file: (index + 10) * 0.1.
double GammaForIndex(int index);

// Grey level v of the solid stripes, drawn as RGB(v, v, v).
std::uint8_t GreyLevelForIndex(int index);

// The value shown beside the scroll bar: 1.0 + 0.1 * index formatted as "%2.1f".
std::string DisplayValueText(int index);

// Scroll bar request codes of a horizontal scroll message.
enum ScrollRequest : unsigned {
    kScrollLineLeft = 0,
    kScrollLineRight = 1,
    kScrollPageLeft = 2,
    kScrollPageRight = 3,
    kScrollThumbPosition = 4,
    kScrollThumbTrack = 5,
};

// The index after a scroll request, or nothing when the request leaves it as it is (then the
// dialog neither redraws nor moves the thumb). Thumb positions are clamped to 0-20.
std::optional<int> ScrolledIndex(int index, unsigned request, int thumbPosition);

}  // namespace ostrel
