// Ctrl+C, SIGTERM and SIGHUP: during a feeder batch the page in progress is cancelled and removed,
// the pages already written are kept, and the program says so and exits with 130. While it waits
// (for Enter at --batch-prompt, for a program to read a FIFO) a signal ends the wait at once.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <functional>
#include <mutex>
#include <thread>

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

// Ends a wait of tarnscan's from outside (`release`) if the run has not ended by itself well
// after the signal: a signal that was held would otherwise leave the test waiting for ever.
class Watchdog {
public:
    explicit Watchdog(std::function<void()> release)
        : thread_([this, release = std::move(release)] {
              std::unique_lock lock(mutex_);
              if (!ended_.wait_for(lock, std::chrono::seconds(20), [this] { return done_; })) {
                  released_ = true;
                  release();
              }
          }) {}
    ~Watchdog() { Stop(); }

    // True when the run had to be released.
    bool Stop() {
        {
            std::lock_guard lock(mutex_);
            done_ = true;
        }
        ended_.notify_one();
        if (thread_.joinable()) thread_.join();
        return released_;
    }

private:
    std::mutex mutex_;
    std::condition_variable ended_;
    bool done_ = false;
    bool released_ = false;
    std::thread thread_;
};

struct WaitCase {
    const char* name;
    int signal;
    unsigned pagesBefore;  // pages written before the prompt the signal comes at
};

class SignalAtBatchPrompt : public ::testing::TestWithParam<WaitCase> {};

TEST_P(SignalAtBatchPrompt, EndsTheBatchAtOnce) {
    const WaitCase& wait = GetParam();
    TemporaryDirectory directory;
    int input[2];
    ASSERT_EQ(pipe2(input, O_CLOEXEC), 0);
    // Enter for each page before the one the signal comes at; the input then stays open.
    const std::string prompt = "place page " + std::to_string(wait.pagesBefore + 1);
    unsigned answered = 0;
    const auto ready = [&](const std::string& messages) {
        while (answered < wait.pagesBefore &&
               messages.find("place page " + std::to_string(answered + 1)) != std::string::npos) {
            EXPECT_EQ(write(input[1], "\n", 1), 1);
            ++answered;
        }
        return messages.find(prompt) != std::string::npos;
    };
    Watchdog watchdog([&input] { close(input[1]); });
    bool signalled = false;
    const TarnscanRun run =
        RunTarnscanSignalled({"--batch-prompt", "--mode", "Gray", "--resolution", "50", "-x", "20", "-y", "20",
                              "--batch=" + directory.File("page%d.pgm")},
                             ready, {wait.signal}, signalled, false, input[0]);
    const bool released = watchdog.Stop();
    close(input[0]);
    if (!released) close(input[1]);

    ASSERT_TRUE(signalled) << run.err;
    EXPECT_FALSE(released) << "the signal was held until the input ended: " << run.err;
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_NE(run.err.find("cancelled"), std::string::npos) << run.err;
    const std::string count = std::to_string(wait.pagesBefore) + (wait.pagesBefore == 1 ? " page" : " pages");
    EXPECT_NE(run.err.find(count + " written"), std::string::npos) << run.err;
    for (unsigned page = 1; page <= wait.pagesBefore + 1; ++page) {
        EXPECT_EQ(std::filesystem::exists(directory.File("page" + std::to_string(page) + ".pgm")),
                  page <= wait.pagesBefore)
            << page;
    }
}

INSTANTIATE_TEST_SUITE_P(Table, SignalAtBatchPrompt,
                         ::testing::Values(WaitCase{"CtrlCAtFirstPage", SIGINT, 0},
                                           WaitCase{"TerminateAtFirstPage", SIGTERM, 0},
                                           WaitCase{"HangupAtFirstPage", SIGHUP, 0},
                                           WaitCase{"CtrlCAtSecondPage", SIGINT, 1},
                                           WaitCase{"TerminateAtSecondPage", SIGTERM, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

class SignalWhileAFifoWaits : public ::testing::TestWithParam<WaitCase> {};

// Opening a FIFO waits for a program that reads it; a signal ends that wait and the program.
TEST_P(SignalWhileAFifoWaits, EndsTheProgramAtOnce) {
    TemporaryDirectory directory;
    const std::string path = directory.File("fifo");
    ASSERT_EQ(mkfifo(path.c_str(), 0600), 0);
    // The release reads the FIFO to its end, so that a run that went on can finish.
    std::thread drain;
    Watchdog watchdog([&] { drain = std::thread([&path] { ReadFile(path); }); });
    bool signalled = false;
    const TarnscanRun run = RunTarnscanSignalled(
        {"--mode", "Gray", "--resolution", "50", "-x", "20", "-y", "20", "-o", path},
        [](const std::string& m) { return m.find("waiting for a program to read") != std::string::npos; },
        {GetParam().signal}, signalled);
    const bool released = watchdog.Stop();
    if (drain.joinable()) drain.join();

    ASSERT_TRUE(signalled) << run.err;
    EXPECT_FALSE(released) << "the signal did not end the wait: " << run.err;
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_EQ(std::filesystem::status(path).type(), std::filesystem::file_type::fifo);
}

INSTANTIATE_TEST_SUITE_P(Table, SignalWhileAFifoWaits,
                         ::testing::Values(WaitCase{"CtrlC", SIGINT, 0}, WaitCase{"Terminate", SIGTERM, 0},
                                           WaitCase{"Hangup", SIGHUP, 0}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnscan::test
