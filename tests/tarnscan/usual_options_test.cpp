// The options users of the usual scanning command line expect, end to end: standard output as
// "-", batch numbering and prompting, the device's options, and a dry run.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "tarnscan_process.h"

namespace tarnscan::test {
namespace {

// A small page keeps the runs short, and its two units check the parsing: 10 mm and 1 cm are the
// same length, so the page must be square.
const std::string kSmallPage = "--mode Gray --resolution 50 -x 10mm -y 1cm";

// Scans the same page twice, to a file and to "-", and expects the same bytes. This relies on the
// simulator giving the same image each time, and on no message getting into standard output.
TEST(StandardOutput, DashIsStandardOutput) {
    TemporaryDirectory directory;
    const std::string path = directory.File("page.pnm");
    const TarnscanRun toFile = RunTarnscan(directory, kSmallPage + " -o " + Quoted(path));
    ASSERT_EQ(toFile.exitCode, 0) << toFile.err;
    const TarnscanRun toDash = RunTarnscan(directory, kSmallPage + " -o -");
    ASSERT_EQ(toDash.exitCode, 0) << toDash.err;
    // Both sides are gathered by length and not as C strings, so zero bytes in the image take part
    // in the comparison.
    EXPECT_EQ(toDash.out, ReadFile(path));
    // The header has 3 + 9 + 6 = 18 characters. 10 / 25.4 * 50 is 19.7, rounded to 20 pixels.
    EXPECT_EQ(toDash.out.substr(0, 18), "P5\n# 50 dpi\n20 20\n") << "10 mm and 1 cm at 50 dpi";
    EXPECT_FALSE(std::filesystem::exists(directory.File("-")));
}

TEST(FlatbedBatch, NumbersPagesFromTheStartByTheIncrement) {
    TemporaryDirectory directory;
    // Starting at 3 and counting in twos gives pages 3 and 5. The missing p4 shows that the step
    // was used, the missing p1 that the start was. The count is needed because the glass, unlike a
    // feeder, never runs empty.
    const TarnscanRun run = RunTarnscan(directory, kSmallPage + " --batch-count 2 --batch-start 3 --batch-double --batch=" +
                                                       Quoted(directory.File("p%d.pnm")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(directory.File("p3.pnm")));
    EXPECT_TRUE(std::filesystem::exists(directory.File("p5.pnm")));
    EXPECT_FALSE(std::filesystem::exists(directory.File("p4.pnm")));
    EXPECT_FALSE(std::filesystem::exists(directory.File("p1.pnm")));
}

TEST(FlatbedBatch, PromptWaitsForEnterBeforeEachPageUntilEndOfInput) {
    TemporaryDirectory directory;
    const std::string messages = directory.File("messages.txt");
    // Calls the program directly because RunTarnscan offers no way to feed standard input. The
    // shell's printf turns the two \n into two presses of Enter. The exit code of a pipeline is
    // that of its last command, so it is tarnscan's that is checked.
    const CommandResult run = RunCommand("printf '\\n\\n' | " + Quoted(TarnscanPath()) + " " + kSmallPage +
                                         " --batch-prompt --batch=" + Quoted(directory.File("p%d.pnm")) + " 2>" +
                                         Quoted(messages));
    const std::string text = ReadFile(messages);
    ASSERT_EQ(run.exitCode, 0) << text;
    EXPECT_NE(text.find("place page 1 on the glass and press Enter"), std::string::npos) << text;
    // Two Enters give two pages; the third question meets the end of input, which ends the batch
    // normally and without a third file.
    EXPECT_NE(text.find("place page 3 on the glass"), std::string::npos) << "asked once more, then input ended";
    EXPECT_TRUE(std::filesystem::exists(directory.File("p2.pnm")));
    EXPECT_FALSE(std::filesystem::exists(directory.File("p3.pnm")));
    EXPECT_NE(text.find("2 pages written"), std::string::npos) << text;
}

struct OptionsCase {
    const char* name;
    const char* arguments;
};

// The parameter is the way of asking for the list; the same text is expected from each of them.
class DeviceOptions : public ::testing::TestWithParam<OptionsCase> {};

// The feeder profile's flatbed (8.5 x 11.7 in) and feeder (8.5 x 14 in) areas in millimetres.
TEST_P(DeviceOptions, ShowModesResolutionsSourcesAndFocus) {
    TemporaryDirectory directory;
    // The device is part of the command because the list depends on it: the feeder area and its
    // source need the adf setting.
    const TarnscanRun run = RunTarnscan(directory, std::string("-d esc-b8,adf ") + GetParam().arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("Options of SIM SCANNER B8:"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("50..1200 dpi"), std::string::npos) << run.out;
    // 8.5 in is 215.9 mm, 11.7 in is 297.18 mm shown as 297.2, and 14 in is 355.6 mm. The two
    // areas differ in height alone, so a list that repeats the flatbed's for the feeder fails.
    EXPECT_NE(run.out.find("Flatbed      215.9 x 297.2 mm"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("ADF          215.9 x 355.6 mm"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("document feeder (ADF)"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("--focus            auto|-64..190"), std::string::npos) << run.out;
}

// --help is in the table because, together with a device, it must also show that device's options.
INSTANTIATE_TEST_SUITE_P(Table, DeviceOptions,
                         ::testing::Values(OptionsCase{"Short", "-A"}, OptionsCase{"Long", "--all-options"},
                                           OptionsCase{"HelpWithDevice", "--help"}),
                         [](const auto& info) { return std::string(info.param.name); });

// Listing the options of a scanner without focus control succeeds and says so; asking to use the
// focus on it is an error, as the NoFocusControl row below shows.
TEST(DeviceOptions, NameAMissingFocusControl) {
    TemporaryDirectory directory;
    const TarnscanRun run = RunTarnscan(directory, "-d esc-b4 -A");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("none: no focus control"), std::string::npos) << run.out;
}

// One dry run, used by both suites below. Rows with exit code 0 carry a message as well, so a run
// that does nothing and says nothing does not pass.
struct DryRunCase {
    const char* name;
    const char* arguments;
    int exitCode;
    const char* message;
};

class DontScan : public ::testing::TestWithParam<DryRunCase> {};

// -n must give the same refusals as a real scan, yet leave no file even when everything is
// accepted.
TEST_P(DontScan, ChecksEverythingAndWritesNothing) {
    TemporaryDirectory directory;
    const std::string path = directory.File("page.pnm");
    const TarnscanRun run = RunTarnscan(directory, std::string("-n ") + GetParam().arguments + " -o " + Quoted(path));
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(path));
}

// The accepted rows expect exit code 0, the refused ones 1. DefaultResolutionTheScannerTakes adds
// -v so that the chosen resolution appears in the messages, where the test can read it.
INSTANTIATE_TEST_SUITE_P(
    Table, DontScan,
    ::testing::Values(DryRunCase{"Accepted", "--resolution 600", 0, "nothing scanned (--dont-scan)"},
                      DryRunCase{"ResolutionRefused", "-d esc-b4 --resolution 1200", 1, "outside the scanner's range"},
                      // No --resolution: the default every front end starts from on this scanner.
                      DryRunCase{"DefaultResolutionTheScannerTakes", "-v -d esc-b8,dpi=100", 0,
                                 "at 100 dpi from Flatbed"},
                      DryRunCase{"NoFeeder", "--source ADF", 1, "this scanner has no document feeder"},
                      DryRunCase{"NoFocusControl", "-d esc-b4 --focus=auto", 1, "this scanner has no focus control"}),
    [](const auto& info) { return std::string(info.param.name); });

// The names in `text` with DIR replaced by the temporary folder.
std::string InFolder(std::string text, const TemporaryDirectory& directory) {
    // File with an empty name gives the folder followed by a slash. The slash is removed because
    // the table writes its own after DIR, as in DIR/page.pnm.
    std::string folder = directory.File("");
    folder.pop_back();  // the slash File puts before a name
    for (std::size_t at = text.find("DIR"); at != std::string::npos; at = text.find("DIR", at)) {
        text.replace(at, 3, folder);
    }
    return text;
}

// Takes the same kind of row as DontScan, but here the arguments name the destination themselves,
// with DIR for a folder that is not known until the test runs.
class DontScanDestination : public ::testing::TestWithParam<DryRunCase> {};

// -n checks where the pages would go and leaves the folder as it was (only the test's own
// messages.txt is there afterwards).
TEST_P(DontScanDestination, IsCheckedAndLeftAsItWas) {
    TemporaryDirectory directory;
    const TarnscanRun run = RunTarnscan(directory, "-n " + InFolder(GetParam().arguments, directory));
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    std::vector<std::string> left;
    for (const auto& entry : std::filesystem::directory_iterator(directory.File(""))) {
        left.push_back(entry.path().filename().string());
    }
    // Compares the complete listing and not single names, so a file made to try out the folder and
    // then left there would be noticed, whatever it is called.
    EXPECT_EQ(left, std::vector<std::string>{"messages.txt"});
}

// A destination where no file can be created gives exit code 5, a bad pattern 2 as a mistake in
// the command line. Single page and batch each have a row for the missing folder, so the check is
// tested on both ways of naming the output.
INSTANTIATE_TEST_SUITE_P(
    Table, DontScanDestination,
    ::testing::Values(DryRunCase{"FileInAWritableFolder", "-o DIR/page.pnm", 0, "nothing scanned (--dont-scan)"},
                      DryRunCase{"BatchInAWritableFolder", "--batch=DIR/page%d.pnm", 0, "nothing scanned (--dont-scan)"},
                      DryRunCase{"FolderMissing", "-o DIR/missing/page.pnm", 5, "cannot create a file in"},
                      DryRunCase{"BatchFolderMissing", "--batch=DIR/missing/page%d.pnm", 5, "cannot create a file in"},
                      DryRunCase{"BadBatchPattern", "--batch=DIR/page%s.pnm", 2, "may hold only %d"}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnscan::test
