// A page pulled row by row through the real driver and the simulated scanner: the same rows as
// the page loop gives a sink, the end and a failure that stay, and a scanner ready after an abort.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <vector>

#include "driver_library.h"
#include "scanner_session.h"

namespace tarnwick::source {
namespace {

using Rows = std::vector<std::vector<std::uint8_t>>;

// What the host has written to the simulated scanner since it was switched on (the simulator's
// TessportSimCallCount, found in the port library the stack loaded for everyone).
std::uint32_t WritesToScanner() {
    using CallCount = std::uint32_t (*)(int);
    static const auto count = reinterpret_cast<CallCount>(dlsym(RTLD_DEFAULT, "TessportSimCallCount"));
    EXPECT_NE(count, nullptr);
    constexpr int kWrites = 1;  // TESSPORT_SIM_WRITE
    return count != nullptr ? count(kWrites) : 0;
}

class RowSink final : public PageSink {
public:
    bool Begin(const ImageFormat& format) override {
        format_ = format;
        return true;
    }
    bool WriteRow(const std::uint8_t* row) override {
        rows_.emplace_back(row, row + RowBytes(format_));
        return true;
    }
    bool Finish() override { return true; }

    ImageFormat format_;
    Rows rows_;
};

class PageReaderTest : public ::testing::Test {
protected:
    void Open(const char* profile) {
        std::string error;
        stack_ = ScannerStack::Load(profile, "", error);
        ASSERT_TRUE(stack_) << error;
        session_ = std::make_unique<ScannerSession>(stack_->Api());
        ASSERT_TRUE(session_->Open(error)) << error;
        ScanSettings settings;
        settings.mode = ScanMode::Color;
        settings.resolution = 200;
        settings.area.width = 60;
        settings.area.height = 80;  // several transfers of 256 KiB
        ASSERT_TRUE(session_->Prepare(settings, error)) << error;
    }

    // Pulls `limit` rows at most; the result of the last NextRow goes to `last`.
    static Rows Pull(PageReader& page, std::size_t limit, PageReader::Result& last) {
        std::string error;
        return Pull(page, limit, last, error);
    }

    static Rows Pull(PageReader& page, std::size_t limit, PageReader::Result& last, std::string& error) {
        Rows rows;
        const std::uint8_t* row = nullptr;
        while (rows.size() < limit && (last = page.NextRow(row, error)) == PageReader::Result::Row) {
            rows.emplace_back(row, row + RowBytes(page.Format()));
        }
        return rows;
    }

    Rows WholePage() {
        PageReader page = session_->Reader();
        std::string error;
        EXPECT_TRUE(page.Begin(nullptr, error)) << error;
        PageReader::Result last = PageReader::Result::Row;
        Rows rows = Pull(page, SIZE_MAX, last);
        EXPECT_EQ(last, PageReader::Result::End);
        return rows;
    }

    std::unique_ptr<ScannerStack> stack_;
    std::unique_ptr<ScannerSession> session_;
};

TEST_F(PageReaderTest, GivesThePageLoopsRowsAndStaysAtTheEnd) {
    Open("esc-b8");
    RowSink sink;
    std::string error;
    ASSERT_EQ(session_->ScanPage(sink, nullptr, [] { return false; }, error), PageOutcome::Complete) << error;

    PageReader page = session_->Reader();
    ASSERT_TRUE(page.Begin(nullptr, error)) << error;
    EXPECT_EQ(page.Format().height, sink.format_.height);
    PageReader::Result last = PageReader::Result::Row;
    const Rows rows = Pull(page, SIZE_MAX, last);
    EXPECT_EQ(last, PageReader::Result::End);
    EXPECT_EQ(rows.size(), page.Format().height);
    EXPECT_TRUE(rows == sink.rows_);
    const std::uint8_t* row = nullptr;
    EXPECT_EQ(page.NextRow(row, error), PageReader::Result::End);
    // Nothing left to cancel: the scanner hears nothing.
    const std::uint32_t writes = WritesToScanner();
    page.Abort();
    EXPECT_EQ(WritesToScanner(), writes);
    EXPECT_TRUE(WholePage() == rows);
}

TEST_F(PageReaderTest, AnAbortInMidPageOrBeforeItLeavesTheScannerReady) {
    Open("fs-b8");
    const Rows reference = WholePage();
    {
        PageReader page = session_->Reader();
        std::string error;
        ASSERT_TRUE(page.Begin(nullptr, error)) << error;
        PageReader::Result last = PageReader::Result::Row;
        EXPECT_EQ(Pull(page, 3, last).size(), 3u);
        const std::uint32_t writes = WritesToScanner();
        page.Abort();
        EXPECT_GT(WritesToScanner(), writes) << "the scanner was told to cancel";
    }
    EXPECT_TRUE(WholePage() == reference);
    {
        PageReader page = session_->Reader();
        std::string error;
        ASSERT_TRUE(page.Begin(nullptr, error)) << error;
        const std::uint32_t writes = WritesToScanner();
        page.Abort();  // before the first transfer: the scan has not started
        EXPECT_EQ(WritesToScanner(), writes);
    }
    EXPECT_TRUE(WholePage() == reference);
}

TEST_F(PageReaderTest, AFailedTransferStaysFailed) {
    Open("esc-b8,disconnect=2");
    PageReader page = session_->Reader();
    std::string error;
    ASSERT_TRUE(page.Begin(nullptr, error)) << error;
    PageReader::Result last = PageReader::Result::Row;
    const Rows rows = Pull(page, SIZE_MAX, last, error);
    EXPECT_EQ(last, PageReader::Result::Failed);
    EXPECT_LT(rows.size(), page.Format().height);
    EXPECT_NE(error.find("the scan failed after"), std::string::npos) << error;
    const std::uint8_t* row = nullptr;
    EXPECT_EQ(page.NextRow(row, error), PageReader::Result::Failed);
}

}  // namespace
}  // namespace tarnwick::source
