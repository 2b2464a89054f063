// The pixel layouts of the permutations and the plain C++ loop that applies them, which the
// vector implementations also use for the pixels their wide steps cannot reach.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "pixel_permute.h"

namespace tarnwick {

// Output byte j of a pixel is input byte source[j] of the same pixel.
template <PixelPermutation P>
struct PixelMap;

template <>
struct PixelMap<PixelPermutation::SwapRgb24> {
    static constexpr std::size_t inBytes = 3;
    static constexpr std::array<std::uint8_t, 3> source{2, 1, 0};
};

template <>
struct PixelMap<PixelPermutation::SwapRgb48> {
    static constexpr std::size_t inBytes = 6;
    static constexpr std::array<std::uint8_t, 6> source{4, 5, 2, 3, 0, 1};
};

template <>
struct PixelMap<PixelPermutation::HighBytes16> {
    static constexpr std::size_t inBytes = 2;
    static constexpr std::array<std::uint8_t, 1> source{1};
};

template <>
struct PixelMap<PixelPermutation::ReduceSwapRgb48> {
    static constexpr std::size_t inBytes = 6;
    static constexpr std::array<std::uint8_t, 3> source{5, 3, 1};
};

template <PixelPermutation P>
inline void PermuteLoop(std::uint8_t* __restrict out, const std::uint8_t* __restrict in, std::size_t pixels) {
    using Map = PixelMap<P>;
    constexpr std::size_t outBytes = Map::source.size();
    for (std::size_t p = 0; p < pixels; ++p) {
        for (std::size_t j = 0; j < outBytes; ++j) {
            out[p * outBytes + j] = in[p * Map::inBytes + Map::source[j]];
        }
    }
}

// Runs `Kernel<P>::Run(out, in, pixels)` for the permutation chosen at run time.
template <template <PixelPermutation> class Kernel>
inline void PermuteWith(PixelPermutation which, std::uint8_t* out, const std::uint8_t* in, std::size_t pixels) {
    switch (which) {
    case PixelPermutation::SwapRgb24:
        Kernel<PixelPermutation::SwapRgb24>::Run(out, in, pixels);
        return;
    case PixelPermutation::SwapRgb48:
        Kernel<PixelPermutation::SwapRgb48>::Run(out, in, pixels);
        return;
    case PixelPermutation::HighBytes16:
        Kernel<PixelPermutation::HighBytes16>::Run(out, in, pixels);
        return;
    case PixelPermutation::ReduceSwapRgb48:
        Kernel<PixelPermutation::ReduceSwapRgb48>::Run(out, in, pixels);
        return;
    }
}

template <PixelPermutation P>
struct PortableKernel {
    static void Run(std::uint8_t* out, const std::uint8_t* in, std::size_t pixels) { PermuteLoop<P>(out, in, pixels); }
};

// The plain C++ implementation, usable everywhere.
inline bool PortableUsable() {
    return true;
}
void PermutePortable(PixelPermutation which, std::uint8_t* out, const std::uint8_t* in, std::size_t pixels);

}  // namespace tarnwick
