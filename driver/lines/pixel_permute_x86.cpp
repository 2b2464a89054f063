// x86 implementations of the pixel permutations: byte shuffles over 16-byte windows with
// SSSE3, and over 64- and 128-byte windows with AVX-512 VBMI, chosen at run time by what
// the processor (and the system's saved register state) supports. Each step converts as
// many whole pixels as its window holds; the plain loop finishes what the SSSE3 windows
// cannot reach, and the AVX-512 steps use masked loads and stores, so neither reads nor
// writes a byte outside the lines.
#include <immintrin.h>

#include <algorithm>

#include "pixel_maps.h"
#include "pixel_permute.h"

namespace tarnwick {

namespace {

// For a window of `outWindow` output bytes fed from at most `maxSources` input windows of
// `sourceBytes` each: how many whole pixels one step converts, how many input windows that
// takes, and the source byte of every output byte, numbered across the input windows
// (kUnused for bytes past the step's pixels).
template <PixelPermutation P, std::size_t outWindow, std::size_t sourceBytes, std::size_t maxSources>
struct Window {
    using Map = PixelMap<P>;
    static constexpr std::size_t inBytes = Map::inBytes;
    static constexpr std::size_t outBytes = Map::source.size();
    static constexpr std::size_t pixels = std::min(outWindow / outBytes, maxSources * sourceBytes / inBytes);
    static constexpr std::size_t sources = (pixels * inBytes + sourceBytes - 1) / sourceBytes;
    static constexpr std::uint8_t kUnused = 0xFF;

    static constexpr std::array<std::uint8_t, outWindow> SourceIndex() {
        std::array<std::uint8_t, outWindow> index{};
        for (std::size_t k = 0; k < outWindow; ++k) {
            const std::size_t pixel = k / outBytes;
            index[k] = pixel < pixels
                ? static_cast<std::uint8_t>(pixel * inBytes + Map::source[k % outBytes])
                : kUnused;
        }
        return index;
    }
    static constexpr std::array<std::uint8_t, outWindow> sourceIndex = SourceIndex();
};

// --- SSSE3: pshufb over one or two 16-byte windows --------------------------------------

template <PixelPermutation P>
struct Ssse3Kernel {
    using W = Window<P, 16, 16, 2>;

    // pshufb mask taking from input window `source` (0 or 1); 0x80 yields a zero byte.
    static constexpr std::array<std::uint8_t, 16> ShuffleMask(std::size_t source) {
        std::array<std::uint8_t, 16> mask{};
        for (std::size_t k = 0; k < 16; ++k) {
            const std::uint8_t index = W::sourceIndex[k];
            mask[k] = (index != W::kUnused && index / 16 == source) ? index % 16 : 0x80;
        }
        return mask;
    }
    static constexpr std::array<std::uint8_t, 16> mask0 = ShuffleMask(0);
    static constexpr std::array<std::uint8_t, 16> mask1 = ShuffleMask(1);

    __attribute__((target("ssse3"))) static void Run(std::uint8_t* out, const std::uint8_t* in, std::size_t pixels) {
        const __m128i shuffle0 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask0.data()));
        const __m128i shuffle1 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(mask1.data()));
        const std::size_t inTotal = pixels * W::inBytes;
        const std::size_t outTotal = pixels * W::outBytes;
        std::size_t done = 0;
        // A step reads whole windows and stores a whole window: only while both stay inside.
        while (done * W::inBytes + 16 * W::sources <= inTotal && done * W::outBytes + 16 <= outTotal) {
            const std::uint8_t* source = in + done * W::inBytes;
            __m128i result = _mm_shuffle_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(source)), shuffle0);
            if constexpr (W::sources == 2) {
                const __m128i second = _mm_loadu_si128(reinterpret_cast<const __m128i*>(source + 16));
                result = _mm_or_si128(result, _mm_shuffle_epi8(second, shuffle1));
            }
            _mm_storeu_si128(reinterpret_cast<__m128i*>(out + done * W::outBytes), result);
            done += W::pixels;
        }
        PermuteLoop<P>(out + done * W::outBytes, in + done * W::inBytes, pixels - done);
    }
};

// --- AVX-512 VBMI: vpermb / vpermt2b over a 64-byte output window -----------------------

constexpr std::uint64_t LowBytes(std::size_t n) {
    return n >= 64 ? ~std::uint64_t{0} : (std::uint64_t{1} << n) - 1;
}

template <PixelPermutation P>
struct VbmiKernel {
    using W = Window<P, 64, 64, 2>;

    // vpermt2b index: bit 6 selects the second window; unused bytes take byte 0 and are
    // never stored.
    static constexpr std::array<std::uint8_t, 64> PermuteIndex() {
        std::array<std::uint8_t, 64> index{};
        for (std::size_t k = 0; k < 64; ++k) {
            index[k] = W::sourceIndex[k] == W::kUnused ? 0 : W::sourceIndex[k];
        }
        return index;
    }
    static constexpr std::array<std::uint8_t, 64> index = PermuteIndex();

    __attribute__((target("avx512f,avx512bw,avx512vbmi"))) static void Run(std::uint8_t* out, const std::uint8_t* in,
                                                                          std::size_t pixels) {
        const __m512i permute = _mm512_loadu_si512(index.data());
        const std::size_t inTotal = pixels * W::inBytes;
        const std::size_t outTotal = pixels * W::outBytes;
        std::size_t done = 0;
        // Whole windows while they stay inside both lines; a store's bytes past the step's
        // pixels are rewritten by the next step.
        for (; done * W::inBytes + 64 * W::sources <= inTotal && done * W::outBytes + 64 <= outTotal;
             done += W::pixels) {
            const std::uint8_t* source = in + done * W::inBytes;
            const __m512i first = _mm512_loadu_si512(source);
            const __m512i second = W::sources == 2 ? _mm512_loadu_si512(source + 64) : first;
            _mm512_storeu_si512(out + done * W::outBytes, _mm512_permutex2var_epi8(first, permute, second));
        }
        // The rest through masks that load and store exactly the remaining pixels' bytes.
        for (; done < pixels; done += W::pixels) {
            const std::size_t step = std::min(W::pixels, pixels - done);
            const std::size_t readBytes = step * W::inBytes;
            const std::uint8_t* source = in + done * W::inBytes;
            const __m512i first = _mm512_maskz_loadu_epi8(LowBytes(readBytes), source);
            const __m512i second = readBytes > 64 ? _mm512_maskz_loadu_epi8(LowBytes(readBytes - 64), source + 64)
                                                  : _mm512_setzero_si512();
            const __m512i result = _mm512_permutex2var_epi8(first, permute, second);
            _mm512_mask_storeu_epi8(out + done * W::outBytes, LowBytes(step * W::outBytes), result);
        }
    }
};

bool Ssse3Usable() {
    __builtin_cpu_init();
    return __builtin_cpu_supports("ssse3");
}

bool VbmiUsable() {
    // libgcc reports these only when the system also saves the AVX-512 register state.
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx512f") && __builtin_cpu_supports("avx512bw") &&
           __builtin_cpu_supports("avx512vbmi");
}

void PermuteSsse3(PixelPermutation which, std::uint8_t* out, const std::uint8_t* in, std::size_t pixels) {
    PermuteWith<Ssse3Kernel>(which, out, in, pixels);
}

void PermuteVbmi(PixelPermutation which, std::uint8_t* out, const std::uint8_t* in, std::size_t pixels) {
    PermuteWith<VbmiKernel>(which, out, in, pixels);
}

constexpr PermuteImplementation kImplementations[] = {
    {"avx512vbmi", VbmiUsable, PermuteVbmi},
    {"ssse3", Ssse3Usable, PermuteSsse3},
    {"portable", PortableUsable, PermutePortable},
};

}  // namespace

std::span<const PermuteImplementation> PermuteImplementations() {
    return kImplementations;
}

}  // namespace tarnwick
