// tarnscan end to end: the program loads the real driver, which talks to the simulated scanner;
// the files it writes are checked with ImageMagick and tiffinfo.
#include <gtest/gtest.h>

#include <filesystem>
#include <sstream>

#include "tarnscan_process.h"

namespace tarnscan::test {
namespace {

// Asks for both programs because Identify uses the first and PixelAt the second. A test that
// cannot find them is skipped instead of failing for a reason that has nothing to do with
// tarnscan.
bool ImageToolsAvailable() { return ToolAvailable("identify") && ToolAvailable("convert"); }

// The format is put between single quotes as it stands, so it must not hold a single quote itself;
// the path goes through Quoted and may hold anything. Standard error is not captured, so a file
// that identify refuses shows up as a text that differs from the expected one.
std::string Identify(const std::string& path, const char* format) {
    return RunCommand("identify -format '" + std::string(format) + "' " + Quoted(path)).output;
}

// The three samples of one pixel, read back at 8 bits.
std::vector<unsigned> PixelAt(const std::string& path, unsigned x, unsigned y) {
    // The crop cuts out the one pixel at (x, y), and +repage drops the offset the crop leaves
    // behind. With -compress none the PPM is written as plain text, which is what lets the stream
    // below read it number by number: "P3 1 1 255 250 10 12" gives {250, 10, 12}.
    CommandResult plain = RunCommand("convert " + Quoted(path) + " -crop 1x1+" + std::to_string(x) + "+" +
                                     std::to_string(y) + " +repage -depth 8 -compress none ppm:-");
    std::istringstream in(plain.output);
    std::string magic;
    unsigned width = 0, height = 0, maxval = 0;
    in >> magic >> width >> height >> maxval;
    // Starts as three zeros and keeps that size whatever convert printed, so callers may index 0
    // to 2. With no usable output the samples stay 0 and fail a check for a bright channel.
    std::vector<unsigned> samples(3);
    for (unsigned& s : samples) in >> s;
    return samples;
}

// One row of the mode table. identifyFormat and expected belong together: the second is the exact
// text identify must print for the first, so changing one means changing the other.
struct ModeCase {
    const char* mode;
    const char* identifyFormat;
    const char* expected;
};

// ImageMagick reads a 1-bit PNG as 8 bits deep, so bi-level pages are checked by their type.
constexpr ModeCase kModes[] = {{"Lineart", "%w %h %[type]", "197 118 Bilevel"},
                               {"Gray", "%w %h %z %[colorspace]", "197 118 8 Gray"},
                               {"Color", "%w %h %z %[colorspace]", "197 118 8 sRGB"},
                               {"Gray16", "%w %h %z %[colorspace]", "197 118 16 Gray"},
                               {"Color48", "%w %h %z %[colorspace]", "197 118 16 sRGB"}};

// Each entry serves as the extension of the output file and as part of the test's name. The runs
// pass no separate format option, so the extension alone tells tarnscan what to write.
constexpr const char* kFormats[] = {"pnm", "png", "tiff"};
// Simulator profiles passed to -d, one for each engine. Several suites below name their tests by
// the first letter, 'e' for Esc and anything else for Fs, so another profile here would collide
// with one of those names, and GoogleTest wants them unique.
constexpr const char* kEngines[] = {"esc-b8", "fs-b8"};

// The parameter is engine, mode and format, in the order in which Combine below lists its three
// sources.
class EveryModeAndFormat
    : public ::testing::TestWithParam<std::tuple<const char*, ModeCase, const char*>> {};

// 50 x 30 mm at 100 dpi: 197 x 118 pixels.
TEST_P(EveryModeAndFormat, WritesAFileTheToolsAccept) {
    if (!ImageToolsAvailable()) GTEST_SKIP() << "ImageMagick missing";
    const auto& [engine, mode, format] = GetParam();
    TemporaryDirectory directory;
    const std::string path = directory.File(std::string("page.") + format);
    // Sizes without a unit are millimetres. 50 / 25.4 * 100 is 196.9 and 30 / 25.4 * 100 is 118.1,
    // so 197 x 118 is the size rounded to the nearest pixel; cutting off the fraction would give a
    // width of 196.
    TarnscanRun run = RunTarnscan(directory, std::string("-d ") + engine + " --mode " + mode.mode +
                                                 " --resolution 100 -x 50 -y 30 -o " + Quoted(path));
    // Stops here on failure, since the checks below need the file; the program's own messages are
    // printed as the explanation.
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(Identify(path, mode.identifyFormat), mode.expected);
    // TIFF gets a second opinion from libtiff's own tool. The skip for a missing tiffinfo comes
    // after the ImageMagick check, and a failure recorded there still counts as a failure.
    if (std::string(format) == "tiff") {
        if (!ToolAvailable("tiffinfo")) GTEST_SKIP() << "tiffinfo missing";
        // Merges standard error into the captured output, so that complaints from tiffinfo appear
        // in the failure message.
        CommandResult info = RunCommand("tiffinfo " + Quoted(path) + " 2>&1");
        EXPECT_EQ(info.exitCode, 0) << info.output;
        EXPECT_NE(info.output.find("Image Width: 197 Image Length: 118"), std::string::npos) << info.output;
        // The resolution and its unit are stored as tags beside the pixels, and none of the
        // identify formats above asks for them.
        EXPECT_NE(info.output.find("Resolution: 100, 100 pixels/inch"), std::string::npos) << info.output;
    }
}

// Combines each engine with each mode and each format: 2 x 5 x 3 makes 30 tests.
INSTANTIATE_TEST_SUITE_P(Table, EveryModeAndFormat,
                         ::testing::Combine(::testing::ValuesIn(kEngines), ::testing::ValuesIn(kModes),
                                            ::testing::ValuesIn(kFormats)),
                         [](const auto& info) {
                             // GoogleTest does not take a dash in a test name, so dashes become
                             // underscores: esc-b8, Gray and png give esc_b8_Gray_png.
                             std::string name = std::string(std::get<0>(info.param)) + "_" +
                                                std::get<1>(info.param).mode + "_" + std::get<2>(info.param);
                             for (char& c : name) c = c == '-' ? '_' : c;
                             return name;
                         });

// The parameter is the simulator profile. Both engines are run because each must end up with the
// same channel order in the file.
class ColourOrder : public ::testing::TestWithParam<const char*> {};

// The chart's patch row (2.0-2.8 in down) holds red, green, blue in the first three eighths.
TEST_P(ColourOrder, PatchesComeOutRedGreenBlue) {
    if (!ImageToolsAvailable()) GTEST_SKIP() << "ImageMagick missing";
    TemporaryDirectory directory;
    const std::string path = directory.File("patches.png");
    // The scan starts 55 mm (2.17 in) down and is 10 mm high, ending at 65 mm (2.56 in), so it
    // lies wholly inside the patch row. No -x is given: the page has the full width of the glass,
    // on which the pixel positions below depend.
    TarnscanRun run = RunTarnscan(directory, std::string("-d ") + GetParam() +
                                                 " --mode Color --resolution 50 -t 55 -y 10 -o " + Quoted(path));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // Integer division gives 53 pixels for one eighth of the width. The lost fraction does not
    // matter, because the samples are taken far from the patch edges.
    const unsigned eighth = 425 / 8;  // 8.5 in at 50 dpi
    // Takes the middle of each patch, at x = 26, 79 and 132, in row 5 of about 20. Samples near an
    // edge could mix two neighbouring patches.
    const std::vector<unsigned> red = PixelAt(path, eighth / 2, 5);
    const std::vector<unsigned> green = PixelAt(path, eighth + eighth / 2, 5);
    const std::vector<unsigned> blue = PixelAt(path, 2 * eighth + eighth / 2, 5);
    // The limits are wide enough for patches that are not pure colours, yet swapped channels
    // cannot pass: with red and blue exchanged, the red patch would have a low red[0] and a high
    // red[2].
    EXPECT_GT(red[0], 200u);
    EXPECT_LT(red[1], 60u);
    EXPECT_LT(red[2], 60u);
    EXPECT_GT(green[1], 200u);
    EXPECT_LT(green[0], 60u);
    EXPECT_GT(blue[2], 200u);
    EXPECT_LT(blue[0], 60u);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, ColourOrder, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param[0] == 'e' ? "Esc" : "Fs"); });

// The parameter is the simulator profile. The tests append simulator settings to it after a comma,
// as in "esc-b8,adf,sheets=3", to fit a feeder and load it.
class FeederBatch : public ::testing::TestWithParam<const char*> {};

// No page count is given, so it is the feeder running empty that ends the batch. After at least
// one page this is the normal end, with exit code 0; compare EmptyFeederIsReported.
TEST_P(FeederBatch, WritesOneFilePerSheetUntilTheFeederIsEmpty) {
    TemporaryDirectory directory;
    // The quoted path follows --batch= without a space, so the shell joins the two into one word.
    // The %d in it becomes the page number, starting at 1.
    TarnscanRun run = RunTarnscan(directory, std::string("-d ") + GetParam() +
                                                 ",adf,sheets=3 --source ADF --resolution 50 -x 20 -y 20 --batch=" +
                                                 Quoted(directory.File("sheet%d.pnm")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    for (int page = 1; page <= 3; ++page) {
        const std::string path = directory.File("sheet" + std::to_string(page) + ".pnm");
        ASSERT_TRUE(std::filesystem::exists(path)) << path;
        // The files' existence is checked on any machine, their size just where ImageMagick is
        // installed; the test is not skipped without it.
        if (ImageToolsAvailable()) {
            // 20 mm at 50 dpi is 20 / 25.4 * 50 = 39.4, rounded to 39 pixels each way.
            EXPECT_EQ(Identify(path, "%w %h"), "39 39");
        }
    }
    // The attempt that finds the feeder empty must not leave a file for the page it never got.
    EXPECT_FALSE(std::filesystem::exists(directory.File("sheet4.pnm")));
    EXPECT_NE(run.err.find("3 pages written"), std::string::npos) << run.err;
}

TEST_P(FeederBatch, BatchCountStopsEarly) {
    TemporaryDirectory directory;
    // Loads three sheets for a count of two, so that the count ends the batch and not the empty
    // feeder.
    TarnscanRun run = RunTarnscan(directory, std::string("-d ") + GetParam() +
                                                 ",adf,sheets=3 --source ADF --resolution 50 -x 20 -y 20 "
                                                 "--batch-count 2 --batch=" + Quoted(directory.File("s%d.pnm")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_TRUE(std::filesystem::exists(directory.File("s2.pnm")));
    EXPECT_FALSE(std::filesystem::exists(directory.File("s3.pnm")));
    EXPECT_NE(run.err.find("2 pages written"), std::string::npos) << run.err;
}

// A feeder that is empty before the first page is an error with its own exit code, 6, unlike one
// that runs empty after some pages.
TEST_P(FeederBatch, EmptyFeederIsReported) {
    TemporaryDirectory directory;
    TarnscanRun run = RunTarnscan(directory, std::string("-d ") + GetParam() +
                                                 ",adf,sheets=0 --source ADF --resolution 50 --batch=" +
                                                 Quoted(directory.File("s%d.pnm")));
    EXPECT_EQ(run.exitCode, 6) << run.err;
    EXPECT_NE(run.err.find("the document feeder is empty"), std::string::npos) << run.err;
    EXPECT_FALSE(std::filesystem::exists(directory.File("s1.pnm")));
}

// A feeder that will not feed because a sheet is stuck is no empty feeder, alone or in a batch.
TEST_P(FeederBatch, AJammedFeederIsReportedAsAJam) {
    // The first round writes a single page with -o, the second a batch. Both texts begin with a
    // space because they are appended directly to the other arguments.
    for (const char* batch : {"", " --batch="}) {
        // Created anew in each round, so that a file from the first cannot influence the check in
        // the second.
        TemporaryDirectory directory;
        // In a batch the first page would be s1.pnm, the same name as the single page, so one
        // check at the end covers both rounds.
        const std::string output = *batch != '\0' ? batch + Quoted(directory.File("s%d.pnm"))
                                                   : " -o " + Quoted(directory.File("s1.pnm"));
        // sheets=0 alone would be the empty feeder of the test above, with exit code 6. The added
        // status makes it a fault, which must win over the missing paper and give exit code 1.
        TarnscanRun run = RunTarnscan(directory, std::string("-d ") + GetParam() +
                                                     ",adf,sheets=0,adf-status=0x44 --source ADF --resolution 50" + output);
        EXPECT_EQ(run.exitCode, 1) << batch << run.err;
        EXPECT_NE(run.err.find("the document feeder reports a fault: a jammed or misfed sheet, or an open cover; "
                               "option unit status error 14"),
                  std::string::npos)
            << run.err;
        // Looks for the word anywhere in the messages, so a report that names the jam and also
        // calls the feeder empty fails too.
        EXPECT_EQ(run.err.find("empty"), std::string::npos) << run.err;
        EXPECT_FALSE(std::filesystem::exists(directory.File("s1.pnm")));
    }
}

INSTANTIATE_TEST_SUITE_P(BothEngines, FeederBatch, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param[0] == 'e' ? "Esc" : "Fs"); });

// One row of the failure table: the test's name, the arguments that provoke the failure, the exit
// code, and a piece of the message that must appear on standard error.
struct FailureCase {
    const char* name;
    const char* arguments;
    int exitCode;
    const char* message;
};

class ScannerFailure : public ::testing::TestWithParam<FailureCase> {};

// The checks are all EXPECT, so a wrong exit code does not hide what is wrong with the message or
// the files.
TEST_P(ScannerFailure, IsExplainedWithTheDriversCode) {
    TemporaryDirectory directory;
    TarnscanRun run = RunTarnscan(directory, std::string(GetParam().arguments) + " -o " +
                                                 Quoted(directory.File("page.pnm")));
    EXPECT_EQ(run.exitCode, GetParam().exitCode) << run.err;
    EXPECT_NE(run.err.find(GetParam().message), std::string::npos) << run.err;
    // Code 0 in a message would mean the driver's error was lost or cleared before it was
    // reported.
    EXPECT_EQ(run.err.find("error 0 (no error)"), std::string::npos) << "a failure always has a cause: " << run.err;
    EXPECT_FALSE(std::filesystem::exists(directory.File("page.pnm"))) << "no partial page is left";
}

// The exit codes group the causes: 2 for an unknown profile, 3 for a driver that does not load, 4
// for a scanner that is not ready or cannot be opened, and 1 for the other rows. Messages are
// matched as parts of the output, so a row may stop mid-sentence. A lost link reads the same on
// both engines but carries a different driver code, 4 or 9, which is why each has its row.
INSTANTIATE_TEST_SUITE_P(
    Table, ScannerFailure,
    ::testing::Values(
        FailureCase{"PortNotReady", "-d esc-b8,not-ready", 4, "the scanner is not ready: it does not answer"},
        FailureCase{"OpenFails", "-d esc-b8,fail-open=1+", 4,
                    "cannot open the scanner (is it switched on and connected?): the scanner does not answer; "
                    "driver error 7 (status request failed"},
        FailureCase{"UnknownProfile", "-d esc-b8x", 2, "unknown simulator profile 'esc-b8x'"},
        FailureCase{"NoFeeder", "-d esc-b8 --source ADF", 1, "this scanner has no document feeder"},
        FailureCase{"NoTransparencyUnit", "-d fs-b8,adf --source Transparency", 1,
                    "this scanner has no transparency unit"},
        FailureCase{"ResolutionTooHigh", "-d esc-b4 --resolution 1200", 1, "outside the scanner's range 50..600 dpi"},
        FailureCase{"LinkDropsMidPage", "-d esc-b8,disconnect=2 --resolution 100", 1, "the scan failed after"},
        FailureCase{"EscLinkLost", "-d esc-b8,disconnect=2 --resolution 100", 1,
                    "the connection to the scanner was lost; driver error 4"},
        FailureCase{"FsLinkLost", "-d fs-b8,disconnect=2 --resolution 100", 1,
                    "the connection to the scanner was lost; driver error 9"},
        // The generic 22 behind a feeder's detail bit, asked with PMGetOptionStatus.
        FailureCase{"FeederFault", "-d esc-b8,adf,adf-status=0x44 --source ADF --resolution 50", 1,
                    "the document feeder reports a fault: a jammed or misfed sheet, or an open cover; driver error "
                    "22 (device error, or settings or scan start refused), option unit status error 14"},
        // A page the feeder stops: its paper-out bit behind the ESC engine's generic 4.
        FailureCase{"FeederOutOfPaper", "-d esc-b8,adf,adf-status=0x48,zero-block=1 --source ADF --resolution 50", 1,
                    "the document feeder is out of paper; driver error 4 (ESC engine: fetching a line failed), option "
                    "unit status error 13"},
        FailureCase{"FsBlockError", "-d fs-b8,error-block=1 --resolution 100", 1, "the scan failed after 0 of"},
        FailureCase{"NoFocusControl", "-d esc-b4 --focus=3", 1, "this scanner has no focus control"},
        FailureCase{"DriverMissing", "--driver /nonexistent/libtarnwick.so", 3, "cannot load the driver"}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(Information, InfoShowsIdentityAndAreas) {
    TemporaryDirectory directory;
    // Needs no -o, since the information goes to standard output. The texts below include the
    // spaces that align the columns, so a change of layout must be made here as well.
    TarnscanRun run = RunTarnscan(directory, "-d esc-b8,adf --info");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.out.find("SIM SCANNER B8"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("resolutions        50..1200 dpi"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("flatbed area       8.50 x 11.70 in"), std::string::npos) << run.out;
    EXPECT_NE(run.out.find("document feeder"), std::string::npos) << run.out;
}

// The parameter is the simulator profile, because the engines differ in the unit of their answer.
class DetectedPaper : public ::testing::TestWithParam<const char*> {};

// A5 in the feeder: 5.83 x 8.27 in, whichever unit the engine answers in.
TEST_P(DetectedPaper, ReportsTheFeedersPaperInMillimetres) {
    TemporaryDirectory directory;
    TarnscanRun run = RunTarnscan(directory, std::string("-d ") + GetParam() + ",adf,paper=a5 --source ADF --paper-size");
    ASSERT_EQ(run.exitCode, 0) << run.err;
    double width = 0, height = 0;
    // sscanf matches from the start of its text, so the line is located first and scanned from
    // there. The ASSERT must come before the offset is used: npos is no valid position.
    const std::size_t at = run.out.find("paper size");
    ASSERT_NE(at, std::string::npos) << run.out;
    // A result of 2 means both numbers were read. Spaces in the format match any run of spaces, so
    // the column width does not matter here.
    ASSERT_EQ(std::sscanf(run.out.c_str() + at, "paper size %lf x %lf mm", &width, &height), 2) << run.out;
    // 5.83 in is 148.1 mm and 8.27 in is 210.1 mm. One millimetre of tolerance absorbs the
    // rounding of the engine's unit but not a mix-up of units.
    EXPECT_NEAR(width, 148.0, 1.0);
    EXPECT_NEAR(height, 210.0, 1.0);
}

INSTANTIATE_TEST_SUITE_P(BothEngines, DetectedPaper, ::testing::ValuesIn(kEngines),
                         [](const auto& info) { return std::string(info.param[0] == 'e' ? "Esc" : "Fs"); });

TEST(Progress, BarReachesOneHundredPercent) {
    TemporaryDirectory directory;
    // RunTarnscan sends standard error to a file, so this also shows that -p draws the bar when
    // the messages do not go to a terminal.
    TarnscanRun run = RunTarnscan(directory, "-p --resolution 50 -o " + Quoted(directory.File("p.pnm")));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_NE(run.err.find("Scanning ["), std::string::npos) << run.err;
    EXPECT_NE(run.err.find("100%"), std::string::npos) << run.err;
}

}  // namespace
}  // namespace tarnscan::test
