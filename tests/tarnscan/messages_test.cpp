// What tarnscan says, and with which exit code, when a scan cannot go as asked: each message must
// name the cause the scanner or the command line gives, never a cause that did not happen.
#include <gtest/gtest.h>

#include <csignal>

#include "tarnscan_process.h"

namespace tarnscan::test {
namespace {

struct MessageCase {
    const char* name;
    const char* arguments;
    int exitCode;
    const char* said;     // part of the messages
    const char* notSaid;  // must not appear in them (empty: nothing checked)
};

class Messages : public ::testing::TestWithParam<MessageCase> {};

TEST_P(Messages, NameTheCause) {
    TemporaryDirectory directory;
    const TarnscanRun run =
        RunTarnscan(directory, std::string(GetParam().arguments) + " -o " + Quoted(directory.File("page.pnm")));
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_NE(run.err.find(GetParam().said), std::string::npos) << run.err;
    if (*GetParam().notSaid != '\0') {
        EXPECT_EQ(run.err.find(GetParam().notSaid), std::string::npos) << run.err;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Table, Messages,
    ::testing::Values(
        // The data block's error flag: the FS engine has no code for it.
        MessageCase{"FsErrorBlock", "-d fs-b8,error-block=1 --resolution 50 -y 20", 1,
                    "the scanner reported a failure without a reason", "gave no reason"},
        // Lines had arrived: "no image data" would be false.
        MessageCase{"EscErrorBlockAfterLines", "-d esc-b8,error-block=3 --resolution 100 -y 100", 1,
                    "the scanner stopped sending image data or flagged an error in it", "sent no image data"},
        MessageCase{"SimulatorOptionTypo", "-d esc-b8,bogus=1", 2, "unknown option 'bogus'", "not ready"},
        MessageCase{"AutoFocusWithoutFocusControl", "-d esc-b3 --focus=auto --resolution 50 -y 10", 1,
                    "this scanner has no focus control", "focusing"},
        MessageCase{"FocusAtTheAutomaticCode", "--focus=191", 2, "from -64 to 190", "focusing failed"},
        MessageCase{"MirrorWithoutMirrorCommand", "-d esc-b3 --mirror --resolution 50 -y 10", 1,
                    "this scanner cannot mirror the page", ""},
        MessageCase{"MirrorCheckedByDontScan", "-d esc-b4 --mirror -n", 1, "this scanner cannot mirror", ""},
        MessageCase{"WidthCut", "--resolution 50 -l 10 -x 300 -y 10", 0,
                    "warning: the scan area is cut at the scanner's width of 215.9 mm (-l and -x reach 310.0 mm)", ""},
        MessageCase{"HeightCut", "--resolution 50 -t 290 -y 10 -x 10", 0,
                    "warning: the scan area is cut at the scanner's height of 297.2 mm (-t and -y reach 300.0 mm)", ""},
        MessageCase{"NoCutAtTheEdge", "--resolution 50 -l 200 -x 15.9 -y 10", 0, "", "cut at"},
        // 32752 pixels at 4800 dpi.
        MessageCase{"WidestWindow", "-d fs-b8,dpi=4800 --resolution 4800 -y 1", 1, "at 4800 dpi at most 173.3 mm", ""},
        // Error 16: the widest line the driver's transfers hold, found by asking the driver. At
        // 2400 dpi an A3 colour line is too long for either engine; 1/8 of it at most is taken.
        MessageCase{"WidestLineEsc", "-d esc-b8,dpi=2400,area=a3 --resolution 2400 -y 0.5", 1,
                    "too large for the scanner at this resolution (at 2400 dpi at most", ""},
        MessageCase{"WidestLineFs", "-d fs-b8,dpi=2400,area=a3 --resolution 2400 -y 0.5", 1,
                    "too large for the scanner at this resolution (at 2400 dpi at most", ""},
        MessageCase{"VerboseNamesThePlan", "-v --mode Gray --resolution 50 -y 10", 0,
                    "scanning with SIM SCANNER B8: Gray at 50 dpi from Flatbed", ""}),
    [](const auto& info) { return std::string(info.param.name); });

struct PaperSizeCase {
    const char* name;
    const char* arguments;
    const char* said;
};

class PaperSizeReport : public ::testing::TestWithParam<PaperSizeCase> {};

TEST_P(PaperSizeReport, TellsWhatTheSourceHolds) {
    TemporaryDirectory directory;
    const TarnscanRun run = RunTarnscan(directory, std::string(GetParam().arguments) + " --paper-size");
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find(GetParam().said), std::string::npos) << run.out;
}

INSTANTIATE_TEST_SUITE_P(
    Table, PaperSizeReport,
    ::testing::Values(PaperSizeCase{"EmptyEscFeeder", "-d esc-b8,adf,sheets=0 --source ADF", "unknown: the document feeder is empty"},
                      PaperSizeCase{"EmptyFsFeeder", "-d fs-b8,adf,sheets=0 --source ADF", "unknown: the document feeder is empty"},
                      PaperSizeCase{"LoadedFeeder", "-d esc-b8,adf,sheets=1 --source ADF", "215.9 x 355.6 mm"},
                      PaperSizeCase{"NoFeeder", "-d esc-b8 --source ADF", "unknown: this scanner has no document feeder"}),
    [](const auto& info) { return std::string(info.param.name); });

// The bar and the prompt count pages by the same number: the file's.
TEST(BatchProgress, LabelsPagesByTheirNumber) {
    TemporaryDirectory directory;
    const TarnscanRun run = RunTarnscan(directory, "-p -d esc-b8,adf,sheets=2 --source ADF --resolution 50 -y 10 "
                                                   "--batch-start=5 --batch=" +
                                                       Quoted(directory.File("p%d.pnm")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Page 5 ["), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("Page 6 ["), std::string::npos) << run.err;
    EXPECT_EQ(run.err.find("Page 1 ["), std::string::npos) << run.err;
}

TEST(BatchPrint, NamesEachWrittenFileOnStandardOutput) {
    TemporaryDirectory directory;
    const std::string pattern = directory.File("p%d.pnm");
    const TarnscanRun run = RunTarnscan(
        directory, "-d esc-b8,adf,sheets=2 --source ADF --resolution 50 -y 10 --batch-print --batch=" + Quoted(pattern));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, directory.File("p1.pnm") + "\n" + directory.File("p2.pnm") + "\n");
}

// Each stack is loaded when asked, and an empty feeder asks again; end of input ends the batch.
TEST(BatchPrompt, AsksForEachStackOfTheFeeder) {
    TemporaryDirectory directory;
    const std::string pattern = directory.File("p%d.pnm");
    const CommandResult run = RunCommand("printf '\\n\\n' | " + Quoted(TarnscanPath()) +
                                         " -d esc-b8,adf,sheets=2 --source ADF --resolution 50 -y 10 --batch-prompt "
                                         "--batch=" +
                                         Quoted(pattern) + " 2>&1");
    EXPECT_EQ(run.exitCode, 0) << run.output;
    // The simulator's feeder holds its sheets once: the second stack finds it empty, and the
    // third prompt meets the end of input.
    std::size_t prompts = 0;
    for (std::size_t at = run.output.find("load the document feeder"); at != std::string::npos;
         at = run.output.find("load the document feeder", at + 1)) {
        ++prompts;
    }
    EXPECT_EQ(prompts, 3u) << run.output;
    EXPECT_NE(run.output.find("tarnscan: the document feeder is empty"), std::string::npos) << run.output;
    EXPECT_NE(run.output.find("2 pages written"), std::string::npos) << run.output;
    EXPECT_FALSE(ReadFile(directory.File("p2.pnm")).empty());
}

TEST(DeviceList, FollowsTheFormat) {
    TemporaryDirectory directory;
    const TarnscanRun run = RunTarnscan(directory, "-f '%i:%d:%v:%t%%%n'");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.substr(0, 56), "0:esc-b3:simulator:flatbed scanner%\n1:esc-b4:simulator:f");
}

TEST(Version, HasAShortForm) {
    TemporaryDirectory directory;
    const TarnscanRun run = RunTarnscan(directory, "-V");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out.rfind("tarnscan ", 0), 0u) << run.out;
}

// A device keeps what was written before Ctrl+C: the message must not say it was not kept.
TEST(CancelledPage, InADeviceSaysThePartWrittenStays) {
    bool interrupted = false;
    const TarnscanRun run = RunTarnscanSignalled(
        {"-p", "--resolution", "300", "-o", "/dev/null"}, [](const std::string& m) { return PageRunning(m, "Scanning"); },
        {SIGINT}, interrupted);
    ASSERT_TRUE(interrupted) << run.err;
    EXPECT_NE(run.err.find("the part of the page already written to /dev/null is incomplete"), std::string::npos)
        << run.err;
    EXPECT_EQ(run.err.find("not kept"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tarnscan::test
