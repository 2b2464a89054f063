// Every port call of every scenario made to fail: the k-th DDRead, DDWrite and DDOpen, once
// transiently and once for good. Each run must leave the caller's memory alone, report a
// failure it could not hide with a code from the driver's table, and afterwards, on a healed
// port, reopen and deliver a clean page.
#include <gtest/gtest.h>

#include <cctype>
#include <cstdio>
#include <map>
#include <utility>

#include "error_text.h"
#include "leak_check.h"
#include "scenarios.h"
#include "sim_control.h"

namespace tarnwick::reliability {
namespace {

using source::IsDriverErrorCode;

constexpr TessportSimCall kCalls[] = {TESSPORT_SIM_READ, TESSPORT_SIM_WRITE, TESSPORT_SIM_OPEN};
constexpr const char* kCallOption[] = {"fail-read", "fail-write", "fail-open"};
constexpr std::uint16_t kEscEngine = 2;
constexpr int kReportedProblemsPerScenario = 8;

struct Totals {
    std::uint64_t injected[3] = {0, 0, 0};
    std::uint64_t survived = 0;
    std::uint64_t scenarios = 0;
};

Totals g_totals;

struct CallCounts {
    std::uint32_t of[3] = {0, 0, 0};
};

CallCounts CountCalls() {
    CallCounts counts;
    for (TessportSimCall call : kCalls) counts.of[call] = TessportSimCallCount(call);
    return counts;
}

// The clean pages a healthy scanner of this profile delivers, by the engine that serves it. A
// failed probe may leave an FS scanner with the ESC engine; that page comes from the same
// scanner without its FS command set. Made while no other driver instance is loaded.
using ReferencePages = std::map<std::uint16_t, std::vector<std::uint8_t>>;

ReferencePages MakeReferencePages(const std::string& profile) {
    ReferencePages pages;
    for (const std::string& variant : {profile, profile + ",no-fs"}) {
        SimCaller caller;
        if (!caller.Attach(variant) || caller.Open() != 1) continue;
        const std::uint16_t engineKind = caller.Record().engineKind;
        const PageResult page = caller.ScanPage(PageSetup{});
        if (page.complete) pages.emplace(engineKind, page.lines);
    }
    return pages;
}

// Heals the port, closes and reopens the scanner and scans the standard page. Empty when that
// worked.
std::string RecoveryProblem(SimCaller& caller, const ReferencePages& references) {
    TessportSimClearFaults();
    caller.Driver().CloseScanner(0);
    if (caller.Open() != 1) return "reopening on a healed port failed";
    const std::uint16_t engineKind = caller.Record().engineKind;
    const PageResult page = caller.ScanPage(PageSetup{});
    if (!page.complete) return "no clean page on a healed port";
    const auto reference = references.find(engineKind);
    if (reference == references.end() || page.lines != reference->second) {
        return "the page after recovery differs from a clean page";
    }
    return {};
}

// One run with one fault; empty when the driver survived it.
std::string RunWithFault(const Scenario& scenario, const Outcome& clean, const ReferencePages& references,
                         TessportSimCall call, std::uint32_t k, bool persistent) {
    const std::string fault = std::string(kCallOption[call]) + "=" + std::to_string(k) + (persistent ? "+" : "");
    SimCaller caller;
    if (!caller.Attach(scenario.profile + "," + fault)) return "the driver did not load";
    if (!scenario.setup(caller)) return "the setup before the fault failed";
    const Outcome outcome = scenario.operate(caller);
    const std::int32_t error = caller.Driver().GetScanError();
    std::string problem;
    if (!IsDriverErrorCode(error)) {
        problem = "error code " + std::to_string(error) + " is not in the driver's table";
    } else if (outcome.succeeded && outcome.values != clean.values) {
        problem = "reported success but delivered something else";
    } else if (!caller.MemoryIntact()) {
        problem = "wrote outside the caller's memory";
    } else {
        problem = RecoveryProblem(caller, references);
        if (problem.empty() && !caller.MemoryIntact()) problem = "wrote outside the caller's memory while recovering";
    }
    caller.Detach();
    return problem.empty() ? problem : fault + ": " + problem;
}

class FaultInjectionTest : public ::testing::TestWithParam<Scenario> {};

}  // namespace

// gtest names a scenario by its name instead of dumping its bytes.
void PrintTo(const Scenario& scenario, std::ostream* out) { *out << scenario.name; }

namespace {

TEST_P(FaultInjectionTest, SurvivesEveryFailingPortCall) {
    const Scenario& scenario = GetParam();
    const ReferencePages references = MakeReferencePages(scenario.profile);
    CallCounts before;
    CallCounts after;
    Outcome clean;
    {
        SimCaller caller;
        ASSERT_TRUE(caller.Attach(scenario.profile)) << caller.Driver().LoadError();
        ASSERT_TRUE(scenario.setup(caller));
        if (!scenario.faultsFromLoad) before = CountCalls();
        clean = scenario.operate(caller);
        after = CountCalls();
        ASSERT_TRUE(clean.succeeded) << "the clean run failed";
        ASSERT_TRUE(caller.MemoryIntact());
        ASSERT_EQ(RecoveryProblem(caller, references), "") << "the clean run";
    }

    std::uint64_t injected = 0;
    std::uint64_t survived = 0;
    int reported = 0;
    for (TessportSimCall call : kCalls) {
        for (std::uint32_t k = before.of[call] + 1; k <= after.of[call]; ++k) {
            for (bool persistent : {false, true}) {
                const std::string problem = RunWithFault(scenario, clean, references, call, k, persistent);
                ++injected;
                ++g_totals.injected[call];
                if (problem.empty()) {
                    ++survived;
                } else if (reported++ < kReportedProblemsPerScenario) {
                    ADD_FAILURE() << scenario.name << ", " << problem;
                }
            }
        }
    }
    g_totals.survived += survived;
    ++g_totals.scenarios;
    EXPECT_EQ(survived, injected) << (injected - survived) << " runs failed";
    EXPECT_EQ(LeakCheck(), 0) << "memory leaked in " << scenario.name;
    std::printf("%-34s calls %3u read %3u write %u open: %4llu faults, %4llu survived\n", scenario.name.c_str(),
                after.of[0] - before.of[0], after.of[1] - before.of[1], after.of[2] - before.of[2],
                static_cast<unsigned long long>(injected), static_cast<unsigned long long>(survived));
}

std::string ScenarioName(const ::testing::TestParamInfo<Scenario>& info) {
    std::string name = info.param.name;
    for (char& c : name) {
        if (!std::isalnum(static_cast<unsigned char>(c))) c = '_';
    }
    return name;
}

INSTANTIATE_TEST_SUITE_P(Scenarios, FaultInjectionTest, ::testing::ValuesIn(FaultScenarios()), ScenarioName);

// The figure for the README: how many faults were injected and survived in this run.
class FaultTotals : public ::testing::Environment {
public:
    void TearDown() override {
        const std::uint64_t injected = g_totals.injected[0] + g_totals.injected[1] + g_totals.injected[2];
        std::printf("fault injection: %llu scenarios, %llu faults injected (%llu DDRead, %llu DDWrite, %llu DDOpen), "
                    "%llu survived\n",
                    static_cast<unsigned long long>(g_totals.scenarios), static_cast<unsigned long long>(injected),
                    static_cast<unsigned long long>(g_totals.injected[0]),
                    static_cast<unsigned long long>(g_totals.injected[1]),
                    static_cast<unsigned long long>(g_totals.injected[2]),
                    static_cast<unsigned long long>(g_totals.survived));
    }
};

const ::testing::Environment* const g_totalsEnvironment = ::testing::AddGlobalTestEnvironment(new FaultTotals);

}  // namespace
}  // namespace tarnwick::reliability
