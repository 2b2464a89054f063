// The guard of the exported C functions: what a body returns passes through, and a throw becomes
// the failure value the interface has for it.
#include "catch_all.h"

#include <gtest/gtest.h>

#include <functional>
#include <new>
#include <stdexcept>
#include <string>

namespace {

using c_boundary::CatchAll;

// The two failure values differ from each other and from the 7 a normal body returns, so a result
// shows which path was taken.
constexpr int kOutOfMemory = -2;
constexpr int kFailed = -1;

struct GuardCase {
    const char* name;
    std::function<int()> body;
    int withFailureOnly;    // CatchAll(kFailed, body)
    int withOutOfMemoryToo;  // CatchAll(kOutOfMemory, kFailed, body)
};

class Guard : public ::testing::TestWithParam<GuardCase> {};

TEST_P(Guard, GivesTheBodysResultOrTheFailureForWhatItThrew) {
    // The body runs once through each form of CatchAll, so a case's body must give the same
    // outcome twice.
    EXPECT_EQ(CatchAll(kFailed, GetParam().body), GetParam().withFailureOnly);
    EXPECT_EQ(CatchAll(kOutOfMemory, kFailed, GetParam().body), GetParam().withOutOfMemoryToo);
}

// std::bad_array_new_length derives from std::bad_alloc, so it must count as out of memory too.
// The thrown int has no std::exception base, so a handler for standard exceptions alone would let
// it through.
INSTANTIATE_TEST_SUITE_P(
    Table, Guard,
    ::testing::Values(GuardCase{"Returns", [] { return 7; }, 7, 7},
                      GuardCase{"OutOfMemory", []() -> int { throw std::bad_alloc(); }, kFailed, kOutOfMemory},
                      GuardCase{"ArrayTooLong", []() -> int { throw std::bad_array_new_length(); }, kFailed,
                                kOutOfMemory},
                      GuardCase{"StandardException", []() -> int { throw std::runtime_error("x"); }, kFailed,
                                kFailed},
                      GuardCase{"AnythingElse", []() -> int { throw 3; }, kFailed, kFailed}),
    [](const ::testing::TestParamInfo<GuardCase>& info) { return std::string(info.param.name); });

TEST(GuardWithoutResult, RunsTheBodyAndEndsItAtAThrow) {
    int steps = 0;
    CatchAll([&] { ++steps; });
    // The count rises before the throw, so a total of 2 proves both bodies ran, and reaching the
    // check proves the exception did not escape.
    CatchAll([&] {
        ++steps;
        throw std::bad_alloc();
    });
    EXPECT_EQ(steps, 2);
}

}  // namespace
