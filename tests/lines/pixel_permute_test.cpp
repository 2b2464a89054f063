// Every built implementation of the pixel permutations (vector and plain) against the
// layouts they stand for, over many lengths. The input is a heap block of exactly its size
// (AddressSanitizer builds see any read past it); the output is followed by guard bytes,
// since masked vector stores past the line are invisible to the sanitizer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <memory>
#include <random>
#include <vector>

#include "lines/pixel_permute.h"

namespace tarnwick {
namespace {

using Bytes = std::vector<std::uint8_t>;

struct Layout {
    PixelPermutation which;
    const char* name;
    std::size_t inBytes;
    Bytes source;  // output byte j of a pixel = input byte source[j]
};

const Layout kLayouts[] = {
    {PixelPermutation::SwapRgb24, "SwapRgb24", 3, {2, 1, 0}},
    {PixelPermutation::SwapRgb48, "SwapRgb48", 6, {4, 5, 2, 3, 0, 1}},
    {PixelPermutation::HighBytes16, "HighBytes16", 2, {1}},
    {PixelPermutation::ReduceSwapRgb48, "ReduceSwapRgb48", 6, {5, 3, 1}},
};

constexpr std::uint8_t kUntouched = 0xCC;
constexpr std::size_t kGuardBytes = 64;

class PixelPermuteTest : public testing::TestWithParam<PermuteImplementation> {};

TEST_P(PixelPermuteTest, EveryLengthGivesTheLayoutsBytes) {
    const PermuteImplementation& implementation = GetParam();
    std::mt19937 random(11);
    std::vector<std::size_t> lengths;
    for (std::size_t n = 0; n <= 200; ++n) {
        lengths.push_back(n);
    }
    for (std::size_t n : {5100u, 5101u, 5119u, 15300u}) {
        lengths.push_back(n);
    }
    for (const Layout& layout : kLayouts) {
        for (std::size_t pixels : lengths) {
            const std::size_t inSize = pixels * layout.inBytes;
            const std::size_t outSize = pixels * layout.source.size();
            auto in = std::make_unique<std::uint8_t[]>(inSize);
            std::generate_n(in.get(), inSize, [&] { return static_cast<std::uint8_t>(random()); });
            Bytes out(outSize + kGuardBytes, kUntouched);
            implementation.permute(layout.which, out.data(), in.get(), pixels);

            Bytes expected;
            for (std::size_t p = 0; p < pixels; ++p) {
                for (std::uint8_t j : layout.source) {
                    expected.push_back(in[p * layout.inBytes + j]);
                }
            }
            ASSERT_EQ(Bytes(out.begin(), out.begin() + static_cast<std::ptrdiff_t>(outSize)), expected)
                << implementation.name << " " << layout.name << " pixels " << pixels;
            ASSERT_EQ(Bytes(out.end() - kGuardBytes, out.end()), Bytes(kGuardBytes, kUntouched))
                << implementation.name << " " << layout.name << " pixels " << pixels << ": wrote past the line";
        }
    }
}

// The implementations this processor can run; the others are not instantiated (a skipped
// instance upset Wine under qemu-user before the next test could run).
std::vector<PermuteImplementation> UsableImplementations() {
    std::vector<PermuteImplementation> usable;
    for (const PermuteImplementation& implementation : PermuteImplementations()) {
        if (implementation.usable()) usable.push_back(implementation);
    }
    return usable;
}

INSTANTIATE_TEST_SUITE_P(Implementations, PixelPermuteTest, testing::ValuesIn(UsableImplementations()),
                         [](const testing::TestParamInfo<PermuteImplementation>& info) {
                             return std::string(info.param.name);
                         });

}  // namespace
}  // namespace tarnwick
