// The percentage helpers, including the wrap of the 32-bit product and the zero base.
#include <gtest/gtest.h>

#include <cstdint>

#include "lines/line_routines.h"

namespace tarnwick {
namespace {

// Checks the percentage helpers through one function pointer type, so a single table can mix them.
// The test calls the helper with a and b and compares the unsigned 32-bit result, which makes
// wrapping products well defined and predictable.
struct PercentCase {
    const char* name;
    std::uint32_t (*helper)(std::uint32_t, std::uint32_t);
    std::uint32_t a;
    std::uint32_t b;
    std::uint32_t expected;
};

class PercentTest : public testing::TestWithParam<PercentCase> {};

TEST_P(PercentTest, Computes) {
    const PercentCase& c = GetParam();
    EXPECT_EQ(c.helper(c.a, c.b), c.expected);
}

// Half is rounded up by adding 50 before dividing: 150 * 33 gives 5000 / 100 = 50, while 149 * 33
// gives 4967 / 100 = 49. The 16-bit form first cuts both inputs, so 65836 counts as 300.
INSTANTIATE_TEST_SUITE_P(Helpers, PercentTest, testing::Values(
    PercentCase{"PercentOfExact", PercentOf, 300, 75, 225},
    PercentCase{"PercentOfRoundsHalfUp", PercentOf, 150, 33, 50},
    PercentCase{"PercentOfRoundsDown", PercentOf, 149, 33, 49},
    PercentCase{"PercentOfProductWraps", PercentOf, 0x10000, 0x10001, (0x10000u + 50) / 100},
    PercentCase{"PercentOf16UsesLowBitsOnly", PercentOf16, 65836, 75, 225},
    PercentCase{"PercentOf16LowBitsOfBoth", PercentOf16, 0x10064, 0x30032, 50},
    PercentCase{"PercentOf16Largest", PercentOf16, 0xFFFF, 0xFFFF, (65535u * 65535u + 50) / 100},
    PercentCase{"PercentRatioTruncates", PercentRatio, 2, 3, 66},
    PercentCase{"PercentRatioProductWraps", PercentRatio, 50000000, 1, 50000000u * 100u},
    PercentCase{"PercentRatioOfZeroBaseIsZero", PercentRatio, 5, 0, 0}),
    [](const testing::TestParamInfo<PercentCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick
