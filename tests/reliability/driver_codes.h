// The driver's error codes as the README lists them: every code a caller can see.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

namespace tarnwick::reliability {

inline constexpr std::array<std::int32_t, 15> kDriverErrorCodes = {0, 1, 4, 7, 8, 9, 10, 13, 14, 15, 16, 22, 31, 34, 35};

inline bool IsDriverErrorCode(std::int32_t code) {
    return std::find(kDriverErrorCodes.begin(), kDriverErrorCodes.end(), code) != kDriverErrorCodes.end();
}

}  // namespace tarnwick::reliability
