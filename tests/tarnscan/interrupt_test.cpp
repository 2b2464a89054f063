// Ctrl+C during a feeder batch: the page in progress is cancelled and removed, the pages already
// written are kept, and the program says so and exits with 130.
#include <gtest/gtest.h>

#include <signal.h>

#include <filesystem>

#include "tarnscan_process.h"

namespace tarnscan::test {
namespace {

class Interrupt : public ::testing::TestWithParam<const char*> {};

TEST_P(Interrupt, CtrlCKeepsTheWrittenPagesAndDropsThePageInProgress) {
    TemporaryDirectory directory;
    // 600 dpi bi-level pages (8.5 x 14 in from the feeder): long enough for the signal to land
    // inside the second page, small on disk.
    bool interrupted = false;
    const TarnscanRun run = RunTarnscanSignalled(
        {"-p", "-d", std::string(GetParam()) + ",adf,sheets=3", "--source", "ADF", "--mode", "Lineart",
         "--resolution", "600", "--format", "pnm", "--batch=" + directory.File("sheet%d.pbm")},
        [](const std::string& m) { return PageRunning(m, "Page 2"); }, {SIGINT}, interrupted);
    const std::string& text = run.err;

    ASSERT_TRUE(interrupted) << text;
    EXPECT_EQ(run.exitCode, 130) << text;
    EXPECT_TRUE(std::filesystem::exists(directory.File("sheet1.pbm")));
    EXPECT_FALSE(std::filesystem::exists(directory.File("sheet2.pbm")));
    EXPECT_FALSE(std::filesystem::exists(directory.File("sheet3.pbm")));
    EXPECT_NE(text.find("cancelled"), std::string::npos) << text;
    EXPECT_NE(text.find("1 page written"), std::string::npos) << text;
    // The kept page is whole: its header and every row of 5100 pixels (638 bytes).
    const std::string header = "P4\n# 600 dpi\n5100 8400\n";
    EXPECT_EQ(std::filesystem::file_size(directory.File("sheet1.pbm")), header.size() + 638u * 8400u);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, Interrupt, ::testing::Values("esc-b8", "fs-b8"),
                         [](const auto& info) { return std::string(info.param[0] == 'e' ? "Esc" : "Fs"); });

}  // namespace
}  // namespace tarnscan::test
