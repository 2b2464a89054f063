// A scanner that misbehaves on purpose (the simulator's hostile options: refused commands,
// error bits, empty and error blocks, blocks and replies longer or shorter than announced, a
// link that drops, memory that runs out): whatever it does, the driver leaves the caller's memory alone, reports
// only codes from its table, never hands out a spoiled page as a good one, and unloads without
// a leak.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <iterator>

#include "error_text.h"
#include "leak_check.h"
#include "scenarios.h"

namespace tarnwick::reliability {
namespace {

using source::IsDriverErrorCode;

const char* const kHostileOptions[] = {
    "nak=@", "nak=I", "nak=F", "nak=?", "nak=f", "nak=C", "nak=R", "nak=A", "nak=d", "nak=G", "nak=W", "nak=p",
    "nak=q", "status=0x80", "main-status=0x80", "main-status=0x40", "adf-status=0x4e", "zero-block=1",
    "zero-block=2", "error-block=1", "error-block=2", "block-extra=5", "block-lines=5000", "fs-block-bytes=7",
    "fs-block-bytes=100000", "reply-length=I:0", "reply-length=I:200", "reply-length=?:150", "reply-length=f:3",
    "reply-length=f:65535", "reply-length=F:3", "reply-length=q:0", "reply-length=q:100", "reply-extra=I:5",
    "reply-extra=f:10", "disconnect=1", "disconnect=2", "memory-chunks=0"};

std::uint64_t g_runs = 0;

class HostileScannerTest : public ::testing::TestWithParam<const char*> {};

TEST_P(HostileScannerTest, NeitherMemoryNorAPageIsSpoiled) {
    const std::string option = GetParam();
    int succeeded = 0;
    int operations = 0;
    for (const Scenario& scenario : HostileScenarios()) {
        SCOPED_TRACE(scenario.name);
        Outcome clean;
        {
            SimCaller caller;
            ASSERT_TRUE(caller.Attach(scenario.profile));
            ASSERT_TRUE(scenario.setup(caller));
            clean = scenario.operate(caller);
            ASSERT_TRUE(clean.succeeded);
        }
        SimCaller caller;
        ASSERT_TRUE(caller.Attach(scenario.profile + "," + option));
        ++g_runs;
        if (!scenario.setup(caller)) {
            // Refused while opening: the failure must still be one of the driver's codes.
            EXPECT_TRUE(IsDriverErrorCode(caller.Driver().GetScanError()));
            EXPECT_TRUE(caller.MemoryIntact());
            continue;
        }
        const Outcome outcome = scenario.operate(caller);
        ++operations;
        succeeded += outcome.succeeded ? 1 : 0;
        const std::int32_t error = caller.Driver().GetScanError();
        EXPECT_TRUE(IsDriverErrorCode(error)) << "error " << error;
        EXPECT_TRUE(caller.MemoryIntact());
        if (DeliversPage(scenario) && outcome.succeeded) {
            EXPECT_TRUE(outcome.values == clean.values) << "a spoiled page reported as complete";
        }
    }
    EXPECT_EQ(LeakCheck(), 0);
    std::printf("%-24s %2d of %2d operations succeeded\n", option.c_str(), succeeded, operations);
}

INSTANTIATE_TEST_SUITE_P(Options, HostileScannerTest, ::testing::ValuesIn(kHostileOptions),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             // Letters like '@' and '?' all become '_': the index keeps names apart.
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
                             }
                             return name + "_" + std::to_string(info.index);
                         });

class HostileTotals : public ::testing::Environment {
public:
    void TearDown() override {
        std::printf("hostile scanner: %llu runs with %zu misbehaviours\n", static_cast<unsigned long long>(g_runs),
                    std::size(kHostileOptions));
    }
};

const ::testing::Environment* const g_hostileTotals = ::testing::AddGlobalTestEnvironment(new HostileTotals);

}  // namespace
}  // namespace tarnwick::reliability
