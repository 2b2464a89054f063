// Every error code a caller can see, as the README's table lists them.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "tarnwick/tarnwick.h"

namespace tarnwick::reliability {

// Lists the codes PMGetScanError may return, and a linear search checks a code against them, so
// their order does not matter. A sixteenth entry will not compile until the size is raised.
inline constexpr std::array<std::int32_t, 15> kDriverErrorCodes = {
    TARNWICK_ERROR_NONE,
    TARNWICK_ERROR_EMPTY_LINE,
    TARNWICK_ERROR_FETCH_LINE,
    TARNWICK_ERROR_STATUS_REQUEST,
    TARNWICK_ERROR_ALLOCATION,
    TARNWICK_ERROR_TRANSFER,
    TARNWICK_ERROR_UNSUPPORTED_LEVEL,
    TARNWICK_ERROR_OPTION_DETAIL_08,
    TARNWICK_ERROR_OPTION_DETAIL_04,
    TARNWICK_ERROR_OPTION_DETAIL_02,
    TARNWICK_ERROR_WINDOW_CUT,
    TARNWICK_ERROR_DEVICE,
    TARNWICK_ERROR_NOT_READY,
    TARNWICK_ERROR_WINDOW_ORIGIN,
    TARNWICK_ERROR_WINDOW_SIZE,
};

// A code of no failure counts as known too, since TARNWICK_ERROR_NONE is in the list.
inline bool IsDriverErrorCode(std::int32_t code) {
    return std::find(kDriverErrorCodes.begin(), kDriverErrorCodes.end(), code) != kDriverErrorCodes.end();
}

}  // namespace tarnwick::reliability
