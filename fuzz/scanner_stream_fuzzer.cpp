// libFuzzer target: the input is what the scanner sends. Its first bytes choose the caller's
// page (scan_session.h); the rest is queued in the scripted port and served to the driver's
// reads, from the identity probe at attach to the last status request.
#include <time.h>

#include <cstddef>
#include <cstdint>

#include "scan_session.h"
#include "scripted_port/scripted_port.h"

// A scanner model and port kind may make the driver pause after a scan start, and the
// automatic focus waits; a fuzzer must not sleep.
extern "C" int nanosleep(const struct timespec*, struct timespec* remaining) {
    if (remaining != nullptr) *remaining = timespec{};
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    tarnwick::fuzz::SessionParams params;
    if (!tarnwick::fuzz::ParseSessionParams(data, size, params)) return 0;
    ScriptReset();
    const std::size_t stream = size - tarnwick::fuzz::kParamBytes;
    ScriptQueueReply(data + tarnwick::fuzz::kParamBytes, static_cast<std::uint32_t>(stream));
    tarnwick::fuzz::RunSession(params);
    return 0;
}
