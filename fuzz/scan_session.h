// One session of a data source with the driver, as the fuzz target runs it on every input:
// attach (the identity probe), open, a page of a chosen pixel type, abort, option status and
// paper size, unload. The seed generator runs the same session against the simulator, so its
// transcripts are inputs that reach every step.
#pragma once

#include <cstddef>
#include <cstdint>

namespace tarnwick::fuzz {

// The caller's choices, taken from the first bytes of an input.
struct SessionParams {
    std::uint32_t pixelType = 2;    // 0-8, and 9 for a type no engine knows
    std::uint32_t reduceDepth = 0;
    std::uint32_t mirror = 0;
    std::uint32_t standardBuffer = 0;  // AcquireInfo status 3 on the first call
    std::uint32_t layout = 1;          // 1 top-down, 2 bottom-up
    std::uint32_t invertBilevel = 0;
    std::uint8_t areaSelect = 0;
    std::uint32_t which = 0;  // option status and paper size selector, 0-3
    std::uint32_t width = 64;
    std::uint32_t height = 40;
    std::uint32_t linesPerCall = 10;
};

inline constexpr std::size_t kParamBytes = 5;

// The parameters of an input's first kParamBytes bytes; false when the input is shorter.
bool ParseSessionParams(const std::uint8_t* data, std::size_t size, SessionParams& params);
// The bytes that ParseSessionParams turns into these parameters.
void EncodeSessionParams(const SessionParams& params, std::uint8_t (&bytes)[kParamBytes]);

// Runs the session against whatever libtessport.so the process has loaded.
void RunSession(const SessionParams& params);

}  // namespace tarnwick::fuzz
