/*
 * Replaces the system sleep: requests add up in one process-wide counter until they are taken.
 */
#include "instant_sleep.h"

#include <time.h>

namespace {
std::uint64_t g_sleptMilliseconds = 0;
}

extern "C" int nanosleep(const struct timespec* request, struct timespec* remaining) {
    // Each request is cut to whole milliseconds: 20 s adds 20000, 999999 ns adds nothing.
    g_sleptMilliseconds += static_cast<std::uint64_t>(request->tv_sec) * 1000 +
                           static_cast<std::uint64_t>(request->tv_nsec) / 1000000;
    if (remaining != nullptr) *remaining = timespec{};
    return 0;
}

namespace tarnwick::reliability {

std::uint64_t TakeSleptMilliseconds() {
    const std::uint64_t slept = g_sleptMilliseconds;
    g_sleptMilliseconds = 0;
    return slept;
}

}  // namespace tarnwick::reliability
