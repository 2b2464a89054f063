// The data source's loop in-process, through the real driver and the simulated scanner: a page
// cancelled part-way leaves the scanner ready, and the next page arrives whole.
#include <gtest/gtest.h>

#include <cstdlib>
#include <optional>
#include <string>
#include <vector>

#include "collecting_writer.h"
#include "driver_library.h"
#include "scan_mode_name.h"
#include "scanner_session.h"

namespace tarnwick::source {
namespace {

using test::CollectingWriter;

class CancelledPage : public ::testing::TestWithParam<const char*> {
protected:
    void SetUp() override {
        std::string error;
        stack_ = ScannerStack::Load(GetParam(), "", error);
        ASSERT_TRUE(stack_) << error;
        session_ = std::make_unique<ScannerSession>(stack_->Api());
        ASSERT_TRUE(session_->Open(error)) << error;
        settings_.mode = ScanMode::Gray;
        settings_.resolution = 150;
        ASSERT_TRUE(session_->Prepare(settings_, error)) << error;
    }

    std::unique_ptr<ScannerStack> stack_;
    std::unique_ptr<ScannerSession> session_;
    ScanSettings settings_;
};

TEST_P(CancelledPage, LeavesTheScannerReadyForTheNextPage) {
    std::string error;
    CollectingWriter reference;
    ASSERT_EQ(session_->ScanPage(reference, nullptr, [] { return false; }, error), PageOutcome::Complete) << error;

    CollectingWriter cancelled;
    // Cancel once a few rows have arrived, in the middle of the page.
    auto cancelAfterFirstRows = [&cancelled] { return !cancelled.rows_.empty(); };
    ASSERT_EQ(session_->ScanPage(cancelled, nullptr, cancelAfterFirstRows, error), PageOutcome::Cancelled);
    EXPECT_LT(cancelled.rows_.size(), reference.rows_.size());
    EXPECT_FALSE(cancelled.finished_);

    CollectingWriter next;
    ASSERT_EQ(session_->ScanPage(next, nullptr, [] { return false; }, error), PageOutcome::Complete) << error;
    ASSERT_EQ(next.rows_.size(), reference.rows_.size());
    EXPECT_TRUE(next.finished_);
    EXPECT_TRUE(next.rows_ == reference.rows_) << "the page after a cancel is the same page";
}

INSTANTIATE_TEST_SUITE_P(BothEngines, CancelledPage, ::testing::Values("esc-b8", "fs-b8"),
                         [](const auto& info) { return std::string(info.param[0] == 'e' ? "Esc" : "Fs"); });

// The value of pixel `x` of a delivered row: its bytes, or its bit for a bi-level row.
unsigned PixelAt(const std::vector<std::uint8_t>& row, PixelKind kind, std::uint32_t x) {
    if (kind == PixelKind::Bilevel) return (row[x / 8] >> (7 - x % 8)) & 1u;
    const unsigned bytes = ChannelCount(kind) * BitsPerSample(kind) / 8;
    unsigned value = 0;
    for (unsigned i = 0; i < bytes; ++i) value = value << 8 | row[x * bytes + i];
    return value;
}

struct NarrowCase {
    const char* engine;
    ScanMode mode;
};

class NarrowWindow : public ::testing::TestWithParam<NarrowCase> {};

// A window starting 7 pixels before the right edge (-l 214 mm at 100 dpi) holds the same pixels
// as the last columns of a wider window over the same rows.
TEST_P(NarrowWindow, HoldsTheLastColumnsOfTheArea) {
    std::string error;
    std::unique_ptr<ScannerStack> stack = ScannerStack::Load(GetParam().engine, "", error);
    ASSERT_TRUE(stack) << error;
    ScannerSession session(stack->Api());
    ASSERT_TRUE(session.Open(error)) << error;
    ScanSettings settings;
    settings.mode = GetParam().mode;
    settings.resolution = 100;
    settings.area.height = 10.0;

    settings.area.left = 200.0;  // pixels 787..849
    ASSERT_TRUE(session.Prepare(settings, error)) << error;
    CollectingWriter wide;
    ASSERT_EQ(session.ScanPage(wide, nullptr, [] { return false; }, error), PageOutcome::Complete) << error;

    settings.area.left = 214.0;  // pixels 843..849
    ASSERT_TRUE(session.Prepare(settings, error)) << error;
    CollectingWriter narrow;
    ASSERT_EQ(session.ScanPage(narrow, nullptr, [] { return false; }, error), PageOutcome::Complete) << error;

    ASSERT_EQ(wide.format_.width, 63u);
    ASSERT_EQ(narrow.format_.width, 7u);
    ASSERT_EQ(narrow.rows_.size(), wide.rows_.size());
    const PixelKind kind = narrow.format_.kind;
    for (std::size_t y = 0; y < narrow.rows_.size(); ++y) {
        for (std::uint32_t x = 0; x < 7; ++x) {
            ASSERT_EQ(PixelAt(narrow.rows_[y], kind, x), PixelAt(wide.rows_[y], kind, 56 + x)) << "row " << y << " pixel " << x;
        }
        if (kind == PixelKind::Bilevel) {
            EXPECT_EQ(narrow.rows_[y][0] & 1u, 0u) << "the bit after the last pixel";
        }
    }
}

INSTANTIATE_TEST_SUITE_P(Table, NarrowWindow,
                         ::testing::Values(NarrowCase{"esc-b8", ScanMode::Gray}, NarrowCase{"esc-b8", ScanMode::Lineart},
                                           NarrowCase{"esc-b8", ScanMode::Color48},
                                           NarrowCase{"fs-b8", ScanMode::Gray}, NarrowCase{"fs-b8", ScanMode::Lineart},
                                           NarrowCase{"fs-b8", ScanMode::Gray16},
                                           NarrowCase{"fs-b8", ScanMode::Color48}),
                         [](const auto& info) {
                             return std::string(info.param.engine[0] == 'e' ? "Esc" : "Fs") + test::ScanModeName(info.param.mode);
                         });

// The profile reaches the simulator for the driver's load only: the process's own
// TESSPORT_SIM is as it was afterwards, set or not.
TEST(SimulatorProfile, LeavesTheEnvironmentAsItWas) {
    const char* outer = std::getenv("TESSPORT_SIM");
    const std::optional<std::string> original = outer != nullptr ? std::optional<std::string>(outer) : std::nullopt;
    for (const char* before : {"fs-b8", static_cast<const char*>(nullptr)}) {
        if (before != nullptr) {
            setenv("TESSPORT_SIM", before, 1);
        } else {
            unsetenv("TESSPORT_SIM");
        }
        std::string error;
        std::unique_ptr<ScannerStack> stack = ScannerStack::Load("esc-b3", "", error);
        ASSERT_TRUE(stack) << error;
        ScannerSession session(stack->Api());
        ASSERT_TRUE(session.Open(error)) << error;
        EXPECT_EQ(std::string(session.Record().modelName, 14), "SIM SCANNER B3") << "the profile asked for";
        const char* after = std::getenv("TESSPORT_SIM");
        if (before != nullptr) {
            ASSERT_NE(after, nullptr);
            EXPECT_STREQ(after, before);
        } else {
            EXPECT_EQ(after, nullptr);
        }
    }
    if (original) {
        setenv("TESSPORT_SIM", original->c_str(), 1);
    } else {
        unsetenv("TESSPORT_SIM");
    }
}

// A level-1 scanner has no command that reports an option unit, so the record keeps what the
// caller put there: it must say "none" before the open.
TEST(LevelOneScanner, RecordSaysNoOptionUnit) {
    std::string error;
    std::unique_ptr<ScannerStack> stack = ScannerStack::Load("esc-b3", "", error);
    ASSERT_TRUE(stack) << error;
    ScannerSession session(stack->Api());
    ASSERT_TRUE(session.Open(error)) << error;
    EXPECT_EQ(+session.Record().optionKind, +TARNWICK_OPTION_NONE);
    ScanSettings settings;
    settings.resolution = 50;
    EXPECT_TRUE(session.Prepare(settings, error)) << error;
}

}  // namespace
}  // namespace tarnwick::source
