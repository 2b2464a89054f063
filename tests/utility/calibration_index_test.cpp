/*
 * Checks the rules around a calibration index from 0 to 20: how a scroll request moves it, which
 * text and grey level belong to it, and how it is stored and read back. The scroll rules run as a
 * table of parameters, the rest as single tests. Where storage is involved, a fresh MemoryStore
 * stands in for the real settings.
 */
#include "core/calibration_index.h"

#include <gtest/gtest.h>

#include "memory_store.h"

namespace {

using namespace ostrel;

// `thumb` decides the result only for the two thumb requests. An empty `expected` means that the
// index stays as it is, which differs from a returned index of 0.
struct ScrollCase {
    int index;
    unsigned request;
    int thumb;
    std::optional<int> expected;
};

class ScrollRules : public testing::TestWithParam<ScrollCase> {};

TEST_P(ScrollRules, GiveTheNextIndexOrNoChange) {
    const ScrollCase c = GetParam();
    EXPECT_EQ(ScrolledIndex(c.index, c.request, c.thumb), c.expected);
}

// Page requests move by one step, just like line requests. A thumb position equal to the current
// index also counts as no change.
INSTANTIATE_TEST_SUITE_P(
    Requests, ScrollRules,
    testing::Values(ScrollCase{5, kScrollLineLeft, 0, 4}, ScrollCase{5, kScrollPageLeft, 0, 4},
                    ScrollCase{5, kScrollLineRight, 0, 6}, ScrollCase{5, kScrollPageRight, 0, 6},
                    // At the ends nothing changes, so nothing is redrawn.
                    ScrollCase{0, kScrollLineLeft, 0, std::nullopt}, ScrollCase{0, kScrollPageLeft, 0, std::nullopt},
                    ScrollCase{20, kScrollLineRight, 0, std::nullopt},
                    ScrollCase{20, kScrollPageRight, 0, std::nullopt}, ScrollCase{3, kScrollThumbPosition, 17, 17},
                    ScrollCase{3, kScrollThumbTrack, 0, 0}, ScrollCase{3, kScrollThumbTrack, 3, std::nullopt},
                    // A thumb position outside the range never indexes past the grey table.
                    ScrollCase{3, kScrollThumbTrack, 65535, 20}, ScrollCase{3, kScrollThumbTrack, -4, 0},
                    // End scroll (8), top (6), bottom (7) change nothing.
                    ScrollCase{9, 8, 0, std::nullopt}, ScrollCase{9, 6, 0, std::nullopt},
                    ScrollCase{9, 7, 20, std::nullopt}));

TEST(CalibrationIndex, DisplayValueRunsFromOnePointZeroToThreePointZero) {
    EXPECT_EQ(DisplayValueText(0), "1.0");
    EXPECT_EQ(DisplayValueText(3), "1.3");
    EXPECT_EQ(DisplayValueText(12), "2.2");
    EXPECT_EQ(DisplayValueText(20), "3.0");
}

// The samples show that the levels are not evenly spaced: 47 levels over the first four steps, but
// 22 over the last eight.
TEST(CalibrationIndex, GreyLevelsFollowTheTableAtBothEnds) {
    EXPECT_EQ(GreyLevelForIndex(0), 81);
    EXPECT_EQ(GreyLevelForIndex(4), 128);
    EXPECT_EQ(GreyLevelForIndex(12), 174);
    EXPECT_EQ(GreyLevelForIndex(20), 196);
}

TEST(CalibrationIndex, StoredIndexIsReadWithDefaultAndClamped) {
    struct Case {
        std::optional<std::uint32_t> stored;
        int expected;
    };
    // Stored numbers are unsigned, but those with the top bit set are expected to read as
    // negative: 0xFFFFFFFF is -1 as a signed number and clamps to 0, not to 20.
    for (const Case c : {Case{std::nullopt, 0}, Case{7, 7}, Case{20, 20}, Case{21, 20}, Case{0xFFFFFFFFu, 0},
                         Case{0x80000000u, 0}, Case{1000, 20}}) {
        MemoryStore store;
        if (c.stored) store.WriteNumber(kScreenCalKey, kGammaIndexValue, *c.stored);
        // 12345 only marks a missing value in the failure message.
        EXPECT_EQ(ReadCalibrationIndex(store), c.expected) << "stored " << c.stored.value_or(12345);
    }
}

TEST(CalibrationIndex, StoredUnderTheScreenCalKey) {
    MemoryStore store;
    StoreCalibrationIndex(store, 13);
    const MemoryStore::Value expected = std::uint32_t{13};
    // Key and value name are spelled out, so changing the constants cannot go unnoticed. The inner
    // parentheses keep the comma from splitting the macro's arguments.
    EXPECT_EQ((store.values[{"SOFTWARE\\VARDO\\SCREENCAL", "GammaIndex"}]), expected);
}

}  // namespace
