// The data source's loop in-process, through the real driver and the simulated scanner: a page
// cancelled part-way leaves the scanner ready, and the next page arrives whole.
#include <gtest/gtest.h>

#include <vector>

#include "driver_library.h"
#include "scanner_session.h"

namespace tarnwick::source {
namespace {

// Keeps the rows of the last page.
class CollectingWriter final : public PageSink {
public:
    bool Begin(const ImageFormat& format) override {
        format_ = format;
        rows_.clear();
        return true;
    }
    bool WriteRow(const std::uint8_t* row) override {
        rows_.emplace_back(row, row + RowBytes(format_));
        return true;
    }
    bool Finish() override {
        finished_ = true;
        return true;
    }

    ImageFormat format_;
    std::vector<std::vector<std::uint8_t>> rows_;
    bool finished_ = false;
};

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

}  // namespace
}  // namespace tarnwick::source
