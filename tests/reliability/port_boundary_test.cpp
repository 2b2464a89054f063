// The simulator's exported functions never let an exception out: memory that runs out while
// the scanner prepares a page's lines fails the DD call that needed it, and nothing of that
// answer is sent.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <tessport/tessport.h>

#include <cstdint>
#include <string>

namespace {

struct MemoryCase {
    std::string profile;
    std::int32_t startResult;  // of the DDWrite of ESC 'G'
    bool blockSent;
};

class PortBoundaryTest : public ::testing::TestWithParam<MemoryCase> {};

TEST_P(PortBoundaryTest, MemoryRunningOutFailsTheCallThatNeededIt) {
    const MemoryCase& c = GetParam();
    ASSERT_EQ(setenv("TESSPORT_SIM", c.profile.c_str(), 1), 0);
    DDInit(0x80000001u, "", "", 0, "");
    ASSERT_EQ(DDOpen(), 0);
    const std::uint8_t start[] = {0x1B, 'G'};  // the default page: its first block is prepared now
    EXPECT_EQ(DDWrite(start, sizeof start), c.startResult);
    std::uint8_t header[4] = {};
    EXPECT_EQ(DDRead(header, sizeof header) == 0, c.blockSent);
    DDClose(0);
    DDExit();
}

INSTANTIATE_TEST_SUITE_P(Memory, PortBoundaryTest,
                         ::testing::Values(MemoryCase{"esc-b8,memory-chunks=0", 1, false},
                                           MemoryCase{"esc-b8,memory-chunks=1", 0, true}),
                         [](const auto& info) { return std::to_string(info.index); });

}  // namespace
