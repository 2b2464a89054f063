// Fixed byte permutations of whole pixels: the colour component swaps and the reduction of
// 16-bit samples to their high bytes. Built in several implementations for the processor
// (vector ones where the processor has them) that all give the same bytes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>

namespace tarnwick {

enum class PixelPermutation {
    SwapRgb24,        // 3-byte pixels -> bytes 2, 1, 0
    SwapRgb48,        // 6-byte pixels of 16-bit samples -> samples in reverse order
    HighBytes16,      // 2-byte little-endian samples -> their high byte
    ReduceSwapRgb48,  // 6-byte pixels -> the samples' high bytes in reverse order
};

// Writes `pixels` permuted pixels to `out` from `in`; the buffers must not overlap.
void PermutePixels(PixelPermutation which, std::uint8_t* out, const std::uint8_t* in, std::size_t pixels);

struct PermuteImplementation {
    const char* name;
    bool (*usable)();  // whether this processor and system can run it
    void (*permute)(PixelPermutation which, std::uint8_t* out, const std::uint8_t* in, std::size_t pixels);
};

// Every implementation built for this target, fastest first; the last is plain C++ and
// always usable. PermutePixels runs the first usable one.
std::span<const PermuteImplementation> PermuteImplementations();

}  // namespace tarnwick
