// The driver's automatic focus waits 20 seconds through nanosleep; this executable defines
// nanosleep itself (exported, so it wins over the C library's for the loaded driver too),
// records the request and returns at once.
#pragma once

#include <cstdint>

namespace tarnwick::reliability {

// Milliseconds requested since the last call, and forgets them.
std::uint64_t TakeSleptMilliseconds();

}  // namespace tarnwick::reliability
