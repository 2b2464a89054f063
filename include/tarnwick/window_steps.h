// The steps the engines scan window widths in, for C++: the engines round a window's width up to
// a multiple of its step, and a caller that wants every pixel it asks for places its window so
// that the rounded width still fits the scan area.
#ifndef TARNWICK_WINDOW_STEPS_H
#define TARNWICK_WINDOW_STEPS_H

#include <cstdint>

namespace tarnwick {

// ESC engine: 8 pixels at every depth.
inline constexpr std::uint32_t kEscWindowStep = 8;

// FS engine: 2 pixels where a sample takes one byte (5 to 8 bits), 16 where samples are packed
// (bi-level) or take two bytes (16 bits).
constexpr std::uint32_t FsWindowStep(std::uint32_t bitsPerSample) {
    return bitsPerSample >= 5 && bitsPerSample <= 8 ? 2 : 16;
}

}  // namespace tarnwick

#endif
