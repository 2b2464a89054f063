// Ctrl+C during a feeder batch: the page in progress is cancelled and removed, the pages already
// written are kept, and the program says so and exits with 130.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include "tarnscan_process.h"

namespace tarnscan::test {
namespace {

// True once the second page's bar has moved past 0 %: its scan is under way.
bool SecondPageRunning(const std::string& messages) {
    const std::size_t page = messages.find("Page 2 [");
    if (page == std::string::npos) return false;
    const std::size_t first = messages.find('%', page);
    return first != std::string::npos && messages.find('%', first + 1) != std::string::npos;
}

class Interrupt : public ::testing::TestWithParam<const char*> {};

TEST_P(Interrupt, CtrlCKeepsTheWrittenPagesAndDropsThePageInProgress) {
    const std::string device = std::string(GetParam()) + ",adf,sheets=3";
    TemporaryDirectory directory;
    const std::string batch = "--batch=" + directory.File("sheet%d.pbm");
    int messages[2];
    ASSERT_EQ(pipe(messages), 0);
    // 600 dpi bi-level pages (8.5 x 14 in from the feeder): long enough for the signal to land
    // inside the second page, small on disk.
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        dup2(messages[1], STDERR_FILENO);
        close(messages[0]);
        close(messages[1]);
        int devnull = open("/dev/null", O_WRONLY);
        dup2(devnull, STDOUT_FILENO);
        execl(TarnscanPath(), "tarnscan", "-p", "-d", device.c_str(), "--source", "ADF", "--mode", "Lineart",
              "--resolution", "600", "--format", "pnm", batch.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    close(messages[1]);
    std::string text;
    bool interrupted = false;
    char chunk[4096];
    ssize_t got = 0;
    while ((got = read(messages[0], chunk, sizeof chunk)) > 0) {
        text.append(chunk, static_cast<std::size_t>(got));
        if (!interrupted && SecondPageRunning(text)) {
            kill(child, SIGINT);
            interrupted = true;
        }
    }
    close(messages[0]);
    int status = 0;
    ASSERT_EQ(waitpid(child, &status, 0), child);

    ASSERT_TRUE(interrupted) << text;
    ASSERT_TRUE(WIFEXITED(status)) << text;
    EXPECT_EQ(WEXITSTATUS(status), 130) << text;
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
