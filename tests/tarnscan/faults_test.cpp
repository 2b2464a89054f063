// What a new user ran into: scanners and windows that could not be scanned, messages that hid
// the cause, options that silently did nothing, and a focus run that Ctrl+C could not end.
#include <gtest/gtest.h>

#include <signal.h>
#include <string.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>

#include <filesystem>
#include <regex>
#include <sstream>

#include "tarnscan_process.h"

namespace tarnscan::test {
namespace {

// A level-1 scanner reports no option unit; the record must not claim a feeder for it.
TEST(LevelOneScanner, ScansFromTheFlatbed) {
    TemporaryDirectory directory;
    const std::string path = directory.File("page.pnm");
    TarnscanRun run = RunTarnscan(directory, "-d esc-b3 --mode Gray --resolution 50 -x 20 -y 20 -o " + Quoted(path));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(ReadFile(path).substr(0, 18), "P5\n# 50 dpi\n39 39\n");
}

struct NarrowCase {
    const char* name;
    const char* arguments;
    const char* header;
};

class NarrowWindowAtTheRightEdge : public ::testing::TestWithParam<NarrowCase> {};

// Windows that start closer to the right edge than the engine scans (8 pixels on ESC scanners,
// 16 on FS scanners for bi-level and 16-bit samples), on both engines.
TEST_P(NarrowWindowAtTheRightEdge, IsDelivered) {
    TemporaryDirectory directory;
    const std::string path = directory.File("page.pnm");
    TarnscanRun run = RunTarnscan(directory, std::string(GetParam().arguments) + " -o " + Quoted(path));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const std::string header = GetParam().header;
    EXPECT_EQ(ReadFile(path).substr(0, header.size()), header);
}

INSTANTIATE_TEST_SUITE_P(
    Table, NarrowWindowAtTheRightEdge,
    ::testing::Values(NarrowCase{"EscGray100", "--mode Gray --resolution 100 -l 214 -y 10", "P5\n# 100 dpi\n7 39\n"},
                      NarrowCase{"EscLineart50", "--mode Lineart --resolution 50 -l 213 -y 10", "P4\n# 50 dpi\n6 20\n"},
                      NarrowCase{"EscColourShort", "--resolution 100 -l 214 -x 0.3 -y 10", "P6\n# 100 dpi\n1 39\n"},
                      NarrowCase{"FsGray100", "-d fs-b8 --mode Gray --resolution 100 -l 214 -y 10",
                                 "P5\n# 100 dpi\n7 39\n"},
                      NarrowCase{"FsLineart100", "-d fs-b8 --mode Lineart --resolution 100 -l 213 -y 10",
                                 "P4\n# 100 dpi\n11 39\n"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(TiffOutput, ToAPipeIsRefusedBeforeScanning) {
    TemporaryDirectory directory;
    const std::string messages = directory.File("messages.txt");
    const std::string code = directory.File("code.txt");
    const std::string received = directory.File("received.tiff");
    RunCommand("{ " + Quoted(TarnscanPath()) + " --format tiff --resolution 50 -o - 2>" + Quoted(messages) +
               "; echo $? >" + Quoted(code) + "; } | cat >" + Quoted(received));
    EXPECT_EQ(ReadFile(code), "5\n");
    EXPECT_NE(ReadFile(messages).find("TIFF needs an output it can seek in"), std::string::npos) << ReadFile(messages);
    EXPECT_EQ(ReadFile(received), "");
}

class FullDisk : public ::testing::TestWithParam<const char*> {};

// A device that is always full (the numbers of /dev/full, in the test's own folder).
TEST_P(FullDisk, SaysWhyTheWriteFailed) {
    TemporaryDirectory directory;
    const std::string path = directory.File("full");
    if (mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 7)) != 0) {
        GTEST_SKIP() << "mknod is not permitted here: the full-disk case is not run";
    }
    TarnscanRun run = RunTarnscan(directory, std::string("--format ") + GetParam() + " --resolution 50 -o " +
                                                 Quoted(path));
    EXPECT_EQ(run.exitCode, 5) << run.err;
    EXPECT_NE(run.err.find("No space left on device"), std::string::npos) << run.err;
    struct stat info {};
    ASSERT_EQ(stat(path.c_str(), &info), 0) << "the device stays";
    EXPECT_TRUE(S_ISCHR(info.st_mode));
}

INSTANTIATE_TEST_SUITE_P(EveryFormat, FullDisk, ::testing::Values("pnm", "png", "tiff"));

struct WarningCase {
    const char* name;
    const char* arguments;
    const char* warning;
};

class Warning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(Warning, IsGivenAndTheScanGoesOn) {
    TemporaryDirectory directory;
    TarnscanRun run = RunTarnscan(directory, std::string(GetParam().arguments) + " --resolution 50 -x 10 -y 10 -o " +
                                                 Quoted(directory.File(GetParam().name)));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find(std::string("tarnscan: warning: ") + GetParam().warning), std::string::npos) << run.err;
}

INSTANTIATE_TEST_SUITE_P(
    Table, Warning,
    ::testing::Values(WarningCase{"page.tiff", "--format png", "--format png writes png data into"},
                      WarningCase{"gamma.pnm", "--mode Gray16 --gamma 1.0", "--gamma has no effect in 16-bit modes"},
                      WarningCase{"colour.pnm", "--mode Color48 --gamma 2.5", "--gamma has no effect in 16-bit modes"},
                      WarningCase{"threshold.pnm", "--mode Gray --threshold 100",
                                  "--threshold has an effect in Lineart mode only"}),
    [](const auto& info) {
        std::string name = info.param.name;
        return name.substr(0, name.find('.'));
    });

// Every resolution -L says a model accepts is one its scanner takes.
TEST(ListDevices, PromisesOnlyResolutionsTheScannerTakes) {
    TemporaryDirectory directory;
    const TarnscanRun list = RunTarnscan(directory, "-L");
    ASSERT_EQ(list.exitCode, 0);
    const std::regex accepts(R"(^  (\S+) .*\(accepts (\d+)\))");
    int promises = 0;
    std::istringstream lines(list.out);
    for (std::string line; std::getline(lines, line);) {
        std::smatch match;
        if (!std::regex_search(line, match, accepts)) continue;
        ++promises;
        const TarnscanRun info = RunTarnscan(directory, "-d " + match[1].str() + " --info");
        EXPECT_NE(info.out.find(".." + match[2].str() + " dpi"), std::string::npos) << line << "\n" << info.out;
    }
    EXPECT_GT(promises, 0) << list.out;
}

// The driver's automatic focus run takes 20 seconds and cannot be cancelled: a signal during it
// ends the program there, before any file is touched, with the exit code of every interrupt.
class AutomaticFocus : public ::testing::TestWithParam<int> {};

TEST_P(AutomaticFocus, ASignalEndsTheRun) {
    TemporaryDirectory directory;
    const std::string path = directory.File("page.pnm");
    bool signalled = false;
    const TarnscanRun run = RunTarnscanSignalled(
        {"-d", "esc-b8", "--focus=auto", "--resolution", "50", "-o", path},
        [](const std::string& m) { return m.find("focusing") != std::string::npos; }, {GetParam()}, signalled);
    ASSERT_TRUE(signalled) << run.err;
    EXPECT_EQ(run.exitCode, 130) << run.err;
    EXPECT_EQ(run.err.find("focus position"), std::string::npos) << "the focus run went on: " << run.err;
    EXPECT_FALSE(std::filesystem::exists(path));
}

INSTANTIATE_TEST_SUITE_P(EverySignal, AutomaticFocus, ::testing::Values(SIGINT, SIGTERM, SIGHUP),
                         [](const auto& info) { return std::string(sigabbrev_np(info.param)); });

// A reader of standard output that stops early (`| head -c 100`): a plain message and a
// documented exit code, not death by SIGPIPE.
TEST(ClosedPipe, SaysTheReaderWentAway) {
    TemporaryDirectory directory;
    const std::string messages = directory.File("messages.txt");
    const std::string code = directory.File("code.txt");
    RunCommand("{ " + Quoted(TarnscanPath()) + " --resolution 100 -o - 2>" + Quoted(messages) + "; echo $? >" +
               Quoted(code) + "; } | head -c 100 >/dev/null");
    EXPECT_EQ(ReadFile(code), "5\n") << ReadFile(messages);
    EXPECT_NE(ReadFile(messages).find("tarnscan: the reader of standard output went away"), std::string::npos)
        << ReadFile(messages);
}

}  // namespace
}  // namespace tarnscan::test
