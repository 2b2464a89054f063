// Option parsing: what each accepted command line sets, and what each refused one says.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "command_line.h"

namespace tarnscan {
namespace {

// Drives ParseCommandLine with command lines written as plain strings and checks the outcome in
// four tables. Parse splits a row's string into words and hands them on as views. The first two
// tables look at the ParseResult itself: a predicate over the options when the line is accepted, a
// piece of the error text when it is refused. The other two take the options of an accepted line
// one step further, into ResolveFormat for the file format and into CommandLineWarnings for the
// notes. The suites share only the word storage inside Parse, which the next call overwrites.
ParseResult Parse(const std::string& line) {
    // Static, so the strings outlive this call and a view kept in the returned result still points
    // at live text. That holds until the next Parse, which clears them, so a test should finish
    // with one result before it parses another line.
    static std::vector<std::string> storage;  // keeps the views valid for the parse
    storage.clear();
    std::istringstream words(line);
    // Splitting at white space means a row can hold neither an argument with a space in it nor an
    // empty one; quotes would be passed on as ordinary characters. An empty row gives no arguments
    // at all.
    for (std::string word; words >> word;) storage.push_back(word);
    // The views are taken only after the last push_back. Growing the vector moves its strings, and
    // a short string keeps its characters inside the object, so a view taken earlier could be left
    // dangling.
    std::vector<std::string_view> arguments(storage.begin(), storage.end());
    return ParseCommandLine(arguments);
}

// One accepted line and a predicate over the options it yields. A predicate that joins several
// conditions fails as a whole, without telling which of them was false.
struct AcceptedCase {
    const char* arguments;
    std::function<bool(const CommandLine&)> holds;
};

// Empty on purpose: the fixture only ties the row type to the suite, and each row builds its own
// state through Parse.
class AcceptedCommandLine : public ::testing::TestWithParam<AcceptedCase> {};

TEST_P(AcceptedCommandLine, SetsTheOption) {
    ParseResult result = Parse(GetParam().arguments);
    // Stops the row here on a refused line, so the predicate is not run on options from a failed
    // parse, and prints the parser's own reason.
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_TRUE(GetParam().holds(result.options));
}

// Rows have no names, so gtest numbers them by position and a row inserted in the middle renumbers
// those after it. The mode rows pin how words are matched: case is ignored, a unique beginning is
// enough (color4 gives Color48, l gives Lineart), and a complete name wins over a longer one, so
// gray is Gray although Gray16 begins the same way. The depth rows pin that --depth 16 turns Gray
// into Gray16 and Color into Color48, whether it stands before or after --mode.
INSTANTIATE_TEST_SUITE_P(
    Table, AcceptedCommandLine,
    ::testing::Values(
        AcceptedCase{"", [](const CommandLine& o) {
                         // The defaults, seen through an empty command line. Gamma is held in
                         // hundredths, so 220 is a gamma of 2.2, just as the rows further down
                         // expect 100 for 1.0 and 280 for 2.8.
                         return o.WantsScan() && o.settings.mode == ScanMode::Color && o.settings.resolution == 300 &&
                                o.settings.gammaX100 == 220 && !o.settings.threshold && o.settings.source == ScanSource::Flatbed &&
                                o.outputFile.empty() && !o.settings.area.width;
                     }},
        AcceptedCase{"--mode Lineart", [](const CommandLine& o) { return o.settings.mode == ScanMode::Lineart; }},
        AcceptedCase{"--mode=gray", [](const CommandLine& o) { return o.settings.mode == ScanMode::Gray; }},
        AcceptedCase{"--mode COLOR", [](const CommandLine& o) { return o.settings.mode == ScanMode::Color; }},
        AcceptedCase{"--mode gray16", [](const CommandLine& o) { return o.settings.mode == ScanMode::Gray16; }},
        AcceptedCase{"--mode color4", [](const CommandLine& o) { return o.settings.mode == ScanMode::Color48; }},
        AcceptedCase{"--mode l", [](const CommandLine& o) { return o.settings.mode == ScanMode::Lineart; }},
        AcceptedCase{"--resolution 600", [](const CommandLine& o) { return o.settings.resolution == 600; }},
        AcceptedCase{"--res=150dpi", [](const CommandLine& o) { return o.settings.resolution == 150; }},
        AcceptedCase{"-l 10 -t 20.5 -x 100 -y 50.25",
                     [](const CommandLine& o) {
                         // Comparing with == is sound here because 10, 20.5, 100 and 50.25 are
                         // exact in binary floating point.
                         return o.settings.area.left == 10.0 && o.settings.area.top == 20.5 && o.settings.area.width == 100.0 &&
                                o.settings.area.height == 50.25;
                     }},
        AcceptedCase{"-l0 -x5", [](const CommandLine& o) { return o.settings.area.left == 0.0 && o.settings.area.width == 5.0; }},
        AcceptedCase{"--source adf", [](const CommandLine& o) { return o.settings.source == ScanSource::Adf; }},
        AcceptedCase{"--source T", [](const CommandLine& o) { return o.settings.source == ScanSource::Transparency; }},
        AcceptedCase{"--format=tiff", [](const CommandLine& o) { return o.format == ImageFileFormat::Tiff; }},
        AcceptedCase{"-o page.png", [](const CommandLine& o) { return o.outputFile == "page.png"; }},
        AcceptedCase{"--output-file=page.tif", [](const CommandLine& o) { return o.outputFile == "page.tif"; }},
        AcceptedCase{"-pL", [](const CommandLine& o) { return o.progress && o.listDevices && !o.WantsScan(); }},
        AcceptedCase{"-b", [](const CommandLine& o) { return o.batch && o.batchPattern.empty(); }},
        AcceptedCase{"-bpage%02d.png", [](const CommandLine& o) { return o.batch && o.batchPattern == "page%02d.png"; }},
        AcceptedCase{"--batch=scan-%d.tiff --batch-count 4",
                     [](const CommandLine& o) { return o.batchPattern == "scan-%d.tiff" && o.batchCount == 4u; }},
        AcceptedCase{"--brightness -1000 --sharpness 999",
                     [](const CommandLine& o) { return o.settings.brightness == -1000 && o.settings.sharpness == 999; }},
        AcceptedCase{"--gamma 1.0", [](const CommandLine& o) { return o.settings.gammaX100 == 100; }},
        AcceptedCase{"--gamma=2.8", [](const CommandLine& o) { return o.settings.gammaX100 == 280; }},
        AcceptedCase{"--threshold 0", [](const CommandLine& o) { return o.settings.threshold == 0; }},
        AcceptedCase{"--mirror", [](const CommandLine& o) { return o.settings.mirror; }},
        AcceptedCase{"--focus auto", [](const CommandLine& o) { return o.focus && o.focus->automatic; }},
        AcceptedCase{"--focus -64",
                     [](const CommandLine& o) { return o.focus && !o.focus->automatic && o.focus->position == -64; }},
        AcceptedCase{"--info --paper", [](const CommandLine& o) { return o.info && o.paperSize && !o.WantsScan(); }},
        AcceptedCase{"-d esc-b8,adf,sheets=3 --driver /x/libtarnwick.so",
                     [](const CommandLine& o) {
                         // The commas and the equals sign belong to the device text: the whole
                         // word arrives in one piece and is not split into options of the command
                         // line.
                         return o.device == "esc-b8,adf,sheets=3" && o.driverPath == "/x/libtarnwick.so";
                     }},
        AcceptedCase{"--device=/opt/libtessport.so", [](const CommandLine& o) { return o.device == "/opt/libtessport.so"; }},
        AcceptedCase{"-l 1in -t 1.5cm -x 20mm -y 2.5",
                     [](const CommandLine& o) {
                         // Lengths end up in millimetres: 1in is 25.4, 1.5cm is 15, 20mm is 20,
                         // and a bare 2.5 is already millimetres. The comparison is exact, so a
                         // conversion that rounds differently, for example by dividing where it
                         // now multiplies, can fail this row.
                         return o.settings.area.left == 25.4 && o.settings.area.top == 15.0 &&
                                o.settings.area.width == 20.0 && o.settings.area.height == 2.5;
                     }},
        AcceptedCase{"--depth 16 --mode Gray", [](const CommandLine& o) { return o.settings.mode == ScanMode::Gray16; }},
        AcceptedCase{"--mode Color --depth=16", [](const CommandLine& o) { return o.settings.mode == ScanMode::Color48; }},
        AcceptedCase{"--depth 8", [](const CommandLine& o) { return o.settings.mode == ScanMode::Color; }},
        AcceptedCase{"--mode Lineart --depth 1", [](const CommandLine& o) { return o.settings.mode == ScanMode::Lineart; }},
        AcceptedCase{"--mode Gray16 --depth 16", [](const CommandLine& o) { return o.settings.mode == ScanMode::Gray16; }},
        AcceptedCase{"-o -", [](const CommandLine& o) { return o.outputFile == "-"; }},
        AcceptedCase{"-b --batch-start 5 --batch-double --batch-prompt",
                     [](const CommandLine& o) { return o.batchStart == 5 && o.batchIncrement == 2 && o.batchPrompt; }},
        AcceptedCase{"-b --batch-increment=3", [](const CommandLine& o) { return o.batchIncrement == 3; }},
        AcceptedCase{"-n", [](const CommandLine& o) { return o.dontScan && o.WantsScan(); }},
        AcceptedCase{"-A", [](const CommandLine& o) { return o.allOptions && !o.WantsScan(); }},
        AcceptedCase{"-h", [](const CommandLine& o) { return o.help; }},
        AcceptedCase{"--vers", [](const CommandLine& o) { return o.version; }},
        AcceptedCase{"-V", [](const CommandLine& o) { return o.version && !o.WantsScan(); }},
        AcceptedCase{"-v", [](const CommandLine& o) { return o.verbose && o.WantsScan(); }},
        AcceptedCase{"--focus 190", [](const CommandLine& o) { return o.focus && o.focus->position == 190; }},
        AcceptedCase{"-f %d%n",
                     [](const CommandLine& o) { return o.listDevices && o.deviceListFormat == "%d%n" && !o.WantsScan(); }},
        AcceptedCase{"-B", [](const CommandLine& o) { return o.WantsScan(); }},
        AcceptedCase{"--buffer-size=1024", [](const CommandLine& o) { return o.WantsScan(); }},
        AcceptedCase{"-b --batch-print", [](const CommandLine& o) { return o.batch && o.batchPrint; }},
        AcceptedCase{"--format jpeg", [](const CommandLine& o) { return o.format == ImageFileFormat::Jpeg; }},
        AcceptedCase{"-b -o book.pdf", [](const CommandLine& o) { return o.batch && o.outputFile == "book.pdf"; }},
        AcceptedCase{"--pdf-pages j", [](const CommandLine& o) { return o.pdfPages == PdfPages::Jpeg; }},
        AcceptedCase{"-d esc-b8,adf,sheets=2", [](const CommandLine& o) { return o.device == "esc-b8,adf,sheets=2"; }}));

// One refused line and a fragment its error must contain. A short fragment such as the option's
// name leaves the rest of the wording free to change; a long one pins the wording.
struct RefusedCase {
    const char* arguments;
    const char* message;  // part of the error text
};

// Separate from the accepted suite because a row carries an expected text instead of a predicate.
class RefusedCommandLine : public ::testing::TestWithParam<RefusedCase> {};

TEST_P(RefusedCommandLine, ExplainsTheMistake) {
    ParseResult result = Parse(GetParam().arguments);
    // An accepted line ends the row here, since there would be no error text to search.
    ASSERT_FALSE(result.Ok());
    // The search is for a substring, so text around the fragment does not matter; the full error
    // is printed when the fragment is absent.
    EXPECT_NE(result.error.find(GetParam().message), std::string::npos) << result.error;
}

// Many rows sit just outside a limit that an accepted row touches: --focus 191 against 190, -x 0
// against -l0. Others pin a choice. A mode of g fits both Gray and Gray16, so it is refused rather
// than guessed. 3e2 would be 300 as a floating-point number but is not written as a whole number.
// --depth 8 does not lower Gray16 to Gray, although --depth 16 raises Gray to Gray16. In "-b
// p%d.png" the pattern is a word of its own, so -b does not take it and the error shows the
// attached form.
INSTANTIATE_TEST_SUITE_P(
    Table, RefusedCommandLine,
    ::testing::Values(RefusedCase{"--mode g", "ambiguous mode 'g'"},
                      RefusedCase{"--mode Halftone", "unknown mode 'Halftone'"},
                      RefusedCase{"--source Film", "unknown source"},
                      RefusedCase{"--format gif", "unknown format"},
                      RefusedCase{"--resolution 0", "--resolution must be a whole number from 1 to 65535"},
                      RefusedCase{"--resolution 70000", "--resolution"},
                      RefusedCase{"--resolution 3e2", "--resolution"},
                      RefusedCase{"-x 0", "-x must be more than zero"},
                      RefusedCase{"-l -5", "-l must be zero or more"},
                      RefusedCase{"-y ten", "-y must be more than zero"},
                      RefusedCase{"--brightness 1001", "--brightness"},
                      RefusedCase{"--threshold 256", "--threshold"},
                      RefusedCase{"--gamma 1.8", "--gamma must be one of"},
                      RefusedCase{"--focus 192", "--focus"},
                      // 191 + 64 is the scanner's code for an automatic run.
                      RefusedCase{"--focus 191", "--focus (auto or a position) must be a whole number from -64 to 190"},
                      RefusedCase{"-d esc-b8,bogus=1", "simulator device 'esc-b8,bogus=1': unknown option 'bogus'"},
                      RefusedCase{"-d fs-b8,error-block=x", "simulator device"},
                      RefusedCase{"--buffer-size=big", "--buffer-size takes a whole number"},
                      RefusedCase{"--batch-print", "need --batch"},
                      RefusedCase{"--batch=p%d.pdf", "a PDF batch is one document: give it with -o FILE"},
                      RefusedCase{"-b --format pdf", "a PDF batch is one document"},
                      RefusedCase{"-b -o book.pdf --batch=p%d.pdf", "a PDF batch is one document"},
                      RefusedCase{"--pdf-pages=zip", "unknown PDF page storage 'zip'"},
                      RefusedCase{"--focus near", "--focus"},
                      RefusedCase{"--batch-count 0", "--batch-count"},
                      RefusedCase{"--batch-count 3", "--batch-count needs --batch"},
                      RefusedCase{"-b -o page.pnm", "use --batch=PATTERN"},
                      RefusedCase{"--resolution", "--resolution needs a value"},
                      RefusedCase{"-o", "-o needs a value"},
                      RefusedCase{"--mirror=1", "--mirror takes no value"},
                      RefusedCase{"--b", "ambiguous option '--b'"},
                      RefusedCase{"--colour", "unknown option '--colour'"},
                      RefusedCase{"-q", "unknown option '-q'"},
                      RefusedCase{"page.pnm", "unexpected argument 'page.pnm'"},
                      RefusedCase{"-b p%d.png", "(a batch pattern is attached: --batch=p%d.png)"},
                      RefusedCase{"-x 1ft", "-x must be more than zero millimetres (or a length with mm, cm or in)"},
                      RefusedCase{"-x in", "-x must be more than zero"},
                      RefusedCase{"--depth 12", "--depth must be 1, 8 or 16"},
                      RefusedCase{"--mode Lineart --depth 8", "--depth 8 does not go with this mode"},
                      RefusedCase{"--depth 1 --mode Gray", "--depth 1 does not go with this mode"},
                      RefusedCase{"--mode Gray16 --depth 8", "--depth 8 does not go with this mode"},
                      RefusedCase{"--batch-start 3",
                                  "--batch-start, --batch-increment, --batch-double, --batch-prompt and --batch-print need --batch"},
                      RefusedCase{"-b --batch-increment 0", "--batch-increment"},
                      RefusedCase{"-d esc-b9", "unknown simulator profile 'esc-b9'"}));

// A command line and the format its output should get once --format, the file name and the default
// have been weighed.
struct FormatCase {
    const char* arguments;
    ImageFileFormat expected;
};

// Kept apart from the accepted table because these rows test ResolveFormat, which works on options
// that are already parsed.
class FormatChoice : public ::testing::TestWithParam<FormatCase> {};

TEST_P(FormatChoice, FollowsFormatThenExtension) {
    ParseResult result = Parse(GetParam().arguments);
    // ResolveFormat is asked only about a line that parsed; a refused one fails here with its
    // error.
    ASSERT_TRUE(result.Ok()) << result.error;
    EXPECT_EQ(ResolveFormat(result.options), GetParam().expected);
}

// The order of precedence: --format wins, so "-o a.png --format pnm" gives Pnm; without it the
// extension decides, in either case of letters, and a batch pattern's extension counts like that
// of -o; with neither, the result is Pnm.
INSTANTIATE_TEST_SUITE_P(Table, FormatChoice,
                         ::testing::Values(FormatCase{"", ImageFileFormat::Pnm},
                                           FormatCase{"-o a.PNG", ImageFileFormat::Png},
                                           FormatCase{"-o a.tif", ImageFileFormat::Tiff},
                                           FormatCase{"-o a.tiff", ImageFileFormat::Tiff},
                                           FormatCase{"-o a.ppm", ImageFileFormat::Pnm},
                                           FormatCase{"-o a.png --format pnm", ImageFileFormat::Pnm},
                                           FormatCase{"--batch=p%d.tiff", ImageFileFormat::Tiff},
                                           FormatCase{"-o scan.jpg", ImageFileFormat::Jpeg},
                                           FormatCase{"-o scan.JPEG", ImageFileFormat::Jpeg},
                                           FormatCase{"-b -o book.pdf", ImageFileFormat::Pdf}));

// An empty warning text is a claim of its own, that the line draws no warning, and the test treats
// it separately from a fragment to search for.
struct WarningCase {
    // Becomes part of the gtest name, so it must be unique in the table and made of letters,
    // digits and underscores only.
    const char* name;
    const char* arguments;
    const char* warning;  // part of one warning; empty: no warning at all
};

// Its rows are lines the parser accepts: a warning comes beside a successful parse and does not
// turn it into an error.
class CommandLineWarning : public ::testing::TestWithParam<WarningCase> {};

TEST_P(CommandLineWarning, SaysWhatTheFileWillHold) {
    ParseResult result = Parse(GetParam().arguments);
    // A row that is refused has no options worth asking about, so it ends here.
    ASSERT_TRUE(result.Ok()) << result.error;
    const std::vector<std::string> warnings = CommandLineWarnings(result.options);
    // All warnings are joined, one to a line, so a fragment is found whichever warning holds it,
    // and a failure prints the whole set. Further warnings beside the expected one do not fail a
    // row.
    std::string all;
    for (const std::string& warning : warnings) all += warning + "\n";
    // The empty text needs this branch: searching for an empty string succeeds at position 0 in
    // any text, so the check below would pass whatever warnings were given.
    if (std::string(GetParam().warning).empty()) {
        EXPECT_TRUE(warnings.empty()) << all;
    } else {
        EXPECT_NE(all.find(GetParam().warning), std::string::npos) << all;
    }
}

// The scan mode decides the kind of data the name is held against: pbm for Lineart, pgm for Gray
// and Gray16, ppm for Color and Color48. So x.pgm with Gray draws nothing while x.pgm with Color
// is warned about. In dir.d/scan the only dot is in the folder's name, which must not be read as
// an extension. The last argument names the tests after the rows.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandLineWarning,
    ::testing::Values(
        WarningCase{"FormatAgainstExtension", "--format png -o x.tiff", "--format png writes png data into x.tiff"},
        WarningCase{"UnknownExtension", "-o scan.bmp", "the extension .bmp names no format tarnscan writes"},
        WarningCase{"GreymapNameForColour", "-o x.pgm --mode Color", "a Color scan is written as ppm data"},
        WarningCase{"PixmapNameForLineart", "-o x.ppm --mode Lineart", "a Lineart scan is written as pbm data"},
        WarningCase{"BatchPatternKind", "--batch=p%d.pbm --mode Gray16", "a Gray16 scan is written as pgm data"},
        WarningCase{"FittingGreymap", "-o x.pgm --mode Gray", ""},
        WarningCase{"FittingPixmap", "-o x.PPM --mode Color48", ""},
        WarningCase{"JpegName", "-o scan.jpg", ""},
        WarningCase{"NoExtension", "-o scan", ""},
        WarningCase{"DotInFolderOnly", "-o dir.d/scan", ""}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnscan
