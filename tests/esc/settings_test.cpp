// The setting commands before a page, and the scan window.
#include <cctype>
#include <functional>

#include "esc_scanner.h"

namespace tarnwick::test {
namespace {

// The sum wraps at 256, so with seed 0x10 entry 0xEF is 0xFF and entry 0xF0 is 0. Every value
// occurs once, which makes a shifted or cut table show up in the comparison.
Bytes Table(std::uint8_t seed) {
    Bytes t(256);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(seed + i);
    return t;
}

// Gives each colour its own seed, so that a table sent under the wrong selector is noticed. The
// record is filled in every case, also where no table is expected: it is the download flags that
// must decide whether the data goes out.
void FillTables(ScannerRecord& r) {
    const Bytes red = Table(0x10), green = Table(0x20), blue = Table(0x30);
    std::copy(red.begin(), red.end(), r.toneR);
    std::copy(green.begin(), green.end(), r.toneG);
    std::copy(blue.begin(), blue.end(), r.toneB);
    for (int i = 0; i < 9; ++i) r.colourMatrix[i] = static_cast<std::uint8_t>(i + 1);
}

// The parameter is one block of 257 bytes, the selector and then the table. With selector 'M' one
// table serves the whole page, and the cases expect seed 0x10 for it, the red table.
Command Tone(char selector, std::uint8_t seed) {
    return Command{'z', Concat({Bytes{static_cast<std::uint8_t>(selector)}, Table(seed)})};
}

// Letter and digit have to be chosen together: 'A' with '5' is treated as level 4, while 'B' with
// '5' is level 3 and gets no ESC 's'.
ScannerSetup Level(char letter, char digit, ExtStatus ext = {}) {
    ScannerSetup s;
    s.letter = letter;
    s.digit = digit;
    s.ext = ext;
    return s;
}

// ---- the whole sequence of a one-line page ------------------------------------------------

struct SequenceCase {
    std::string name;
    ScannerSetup scanner;
    std::uint32_t pixelType;
    std::uint32_t width;
    // Applied after SetPage and FillTables, so a case can override what either of them stored.
    std::function<void(ScannerRecord&)> settings;
    std::vector<Command> commands;  // everything between ESC 'F' and ESC 'G'
    // In block mode, from digit '4' on, these are line blocks with a line count. The level one
    // case uses a plain block with a byte count instead, because no ESC 'd' is sent there.
    std::vector<Bytes> blocks;      // the page's data
    // One ACK for each block but the last. Only the line-sequence case has several blocks: three
    // colour blocks for its one line, hence two ACKs.
    Bytes afterStart;               // what the engine answers to the blocks
};

class SettingSequenceTest : public EscEngineTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SettingSequenceTest, SendsEverySettingInOrderThenStarts) {
    const SequenceCase& c = GetParam();
    OpenScanner(c.scanner);
    SetPage(c.pixelType, c.width, 1);
    FillTables(record_);
    // The record has to be complete before InitAcquire is called, since the line length taken from
    // there sizes the buffer below.
    c.settings(record_);
    AcquireInfo info{};
    // A page that cannot be set up ends the test here, before a buffer is made from a line length
    // that means nothing.
    ASSERT_GT(engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info), 0);
    Queue(Concat({StatusHeader(), SettingAcks(c.commands)}));
    // The first block directly follows the answers to the settings: ESC 'G' is answered by data
    // and not by an ACK.
    for (const Bytes& block : c.blocks) Queue(block);
    // One empty answer for each ACK the engine sends between blocks. The bound is written as i + 1
    // < size because size - 1 would wrap round for an empty list.
    for (std::size_t i = 0; i + 1 < c.blocks.size(); ++i) Queue(Bytes{});
    Bytes buffer(info.bytesPerLine);
    // The buffer holds exactly one line, the height of the page, so a single call fetches
    // everything.
    EXPECT_EQ(engine_->AcquireImage(buffer.data(), info.bytesPerLine, &info), 1);
    EXPECT_EQ(Error(), TARNWICK_ERROR_NONE);
    EXPECT_EQ(Written(), Concat({Esc('F'), WireOf(c.commands), Esc('G'), c.afterStart}));
    // Catches a setting that was skipped: its acknowledgements, or part of the data, would still
    // be waiting.
    EXPECT_EQ(ScriptPendingReply(), 0u);
}

// The two values are sent as 16-bit words, while the zoom below takes one byte for each direction.
// Neither is changed by a case in the table, so they are shared.
const Command kResolution300 = Word16('R', {300, 300});
const Command kZoom100{'H', {100, 100}};

// Reading the cases side by side shows what each level adds. Level one has no ESC 's', 'K', 'Q',
// 'g' or 'd'. 'Q', 'g' and 'd' are present from digit '4', 'K' from '5', and 'N' from '6' with
// letter 'B'. ESC 'e' appears where a unit is fitted, even though no option area was selected.
INSTANTIATE_TEST_SUITE_P(
    Pages, SettingSequenceTest,
    ::testing::Values(
        SequenceCase{.name = "GreyLevel8", .scanner = Level('B', '8'), .pixelType = TARNWICK_PIXEL_GRAY8, .width = 16,
                     .settings = [](ScannerRecord& r) {
                         r.filmByte = 7;
                         // The index picks a row of a table: 2 gives 0x10 in ESC 'B', 3 gives 0x20
                         // in the level one case, and an index past the end falls back to row 0,
                         // which is 0x01.
                         r.halftoneIndex = 2;
                         // ESC 'Z' carries a code for the gamma value and not the value itself:
                         // 220 is sent as 2, 100 as 1 and 300 as 0 in these cases.
                         r.gammaX100 = 220;
                         // Brightness is reduced to a few steps with the fraction dropped toward
                         // zero: -1000 becomes -3, sent as 0xFD, 700 becomes 2, and -332 becomes
                         // 0.
                         r.brightness = -1000;
                         r.sharpness = 999;
                         // Wider than a byte on purpose: the low byte, 0x05, is what ESC 'g'
                         // carries.
                         r.commandGByte = 0x105;
                     },
                     .commands = {{'N', {7}}, {'C', {0x00}}, {'D', {8}}, {'B', {0x10}}, {'s', {0}}, {'Z', {0x02}},
                                  {'L', {0xFD}}, {'M', {0}}, {'K', {0}}, {'Q', {1}}, {'g', {0x05}}, kResolution300,
                                  kZoom100, Word16('A', {0, 0, 16, 1}), {'d', {1}}},
                     .blocks = {LineBlock(kFinal, 16, 1, Pattern(1, 16))}, .afterStart = {}},
        SequenceCase{.name = "ColourWithToneTablesAndMatrixLevel6", .scanner = Level('B', '6'),
                     .pixelType = TARNWICK_PIXEL_RGB24, .width = 8,
                     .settings = [](ScannerRecord& r) {
                         // With tone tables the engine sends ESC 'z' once for each colour, takes
                         // the ESC 'Z' value from gammaForTables and leaves out ESC 'L'.
                         r.downloadTone = 1;
                         // Sent as its low byte 0x20. When no tables are downloaded, ESC 'Z' comes
                         // from gammaX100 instead.
                         r.gammaForTables = 0x0120;
                         // Sends the nine coefficients with ESC 'm' and then switches ESC 'M' to
                         // 1; without the flag ESC 'M' carries 0 and no ESC 'm' goes out.
                         r.downloadMatrix = 1;
                         r.commandSFlag = 1;
                         r.colourOneFlag = 1;  // only line-sequence colour is changed by it
                         r.brightness = 5000;  // not sent with tone tables
                         r.halftoneIndex = 12;  // past the table: row 0
                     },
                     .commands = {{'N', {0}}, {'C', {0x13}}, {'D', {8}}, {'B', {0x01}}, {'s', {1}}, Tone('R', 0x10),
                                  Tone('G', 0x20), Tone('B', 0x30), {'Z', {0x20}}, {'m', {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                                  {'M', {1}}, {'K', {0}}, {'Q', {0}}, {'g', {0}}, kResolution300, kZoom100,
                                  Word16('A', {0, 0, 8, 1}), {'d', {1}}},
                     .blocks = {LineBlock(kFinal, 24, 1, Pattern(1, 24))}, .afterStart = {}},
        SequenceCase{.name = "SingleChannelLevel7", .scanner = Level('B', '7'), .pixelType = TARNWICK_PIXEL_GRAY8,
                     .width = 16,
                     .settings = [](ScannerRecord& r) {
                         r.dropoutMode = 1;
                         // Channel 2 makes ESC 'C' carry 0x20. A single channel also needs just
                         // one tone table, so selector 'M' replaces the three colour selectors.
                         r.dropoutChannel = 2;
                         r.downloadTone = 1;
                         r.gammaForTables = 0x10;
                         r.downloadMatrix = 1;  // no matrix in single-channel mode
                         // Level 7 can mirror by itself, so the flag is passed on in ESC 'K'.
                         r.mirror = 1;
                         r.commandGByte = 1;
                     },
                     .commands = {{'N', {0}}, {'C', {0x20}}, {'D', {8}}, {'B', {0x01}}, {'s', {0}}, Tone('M', 0x10),
                                  {'Z', {0x10}}, {'K', {1}}, {'Q', {0}}, {'g', {1}}, kResolution300, kZoom100,
                                  Word16('A', {0, 0, 16, 1}), {'d', {1}}},
                     .blocks = {LineBlock(kFinal, 16, 1, Pattern(1, 16))}, .afterStart = {}},
        SequenceCase{.name = "LevelOneSendsOnlyTheBasicSettings", .scanner = Level('B', '3'),
                     .pixelType = TARNWICK_PIXEL_GRAY8, .width = 16,
                     .settings = [](ScannerRecord& r) {
                         r.downloadTone = 1;    // needs level 2
                         r.downloadMatrix = 1;  // likewise
                         r.gammaX100 = 300;
                         r.brightness = 700;
                         r.halftoneIndex = 3;
                         r.mirror = 1;  // no ESC 'K' below level 3
                     },
                     .commands = {{'C', {0x00}}, {'D', {8}}, {'B', {0x20}}, {'Z', {0x00}}, {'L', {2}}, {'M', {0}},
                                  kResolution300, kZoom100, Word16('A', {0, 0, 16, 1})},
                     .blocks = {Block(kFinal, 16, Pattern(1, 16))}, .afterStart = {}},
        SequenceCase{.name = "BilevelLevel8WithThresholdAndHalftoneThree", .scanner = Level('B', '8'),
                     .pixelType = TARNWICK_PIXEL_BILEVEL, .width = 16,
                     .settings = [](ScannerRecord& r) {
                         // Reduced to its low byte 0x80 for ESC 't'. The grey cases of this table
                         // do not set a threshold and have no such command.
                         r.threshold = 0x0180;
                         // Takes precedence over the halftone table and puts 0x03 into ESC 'B'.
                         // Together with commandSFlag it turns the value of ESC 's' into 2, where
                         // commandSFlag alone gives 1 in the level 6 colour case.
                         r.halftoneThreeFlag = 1;
                         r.commandSFlag = 1;
                         r.gammaX100 = 100;
                         r.brightness = -332;
                     },
                     .commands = {{'N', {0}}, {'C', {0x00}}, {'D', {1}}, {'B', {0x03}}, {'s', {2}}, {'t', {0x80}},
                                  {'Z', {0x01}}, {'L', {0}}, {'M', {0}}, {'K', {0}}, {'Q', {0}}, {'g', {0}},
                                  kResolution300, kZoom100, Word16('A', {0, 0, 16, 1}), {'d', {1}}},
                     .blocks = {LineBlock(kFinal, 2, 1, Pattern(1, 2))}, .afterStart = {}},
        SequenceCase{.name = "LineSequenceColourLevel4WithAdf",
                     .scanner = Level('A', '5', ExtStatus{.adf = 0x80, .adfWidth = 10200, .adfHeight = 14040}),
                     .pixelType = TARNWICK_PIXEL_COLOUR_CUBE, .width = 8,
                     .settings = [](ScannerRecord& r) {
                         r.colourOneFlag = 1;
                         r.downloadTone = 1;
                         // The page is 8 pixels wide and each colour comes as a line of 4 bytes.
                         // Only the third block carries kFinal, so the engine must ask for the
                         // other two before the line is complete.
                         r.gammaForTables = 0x02;
                         r.downloadMatrix = 1;  // no colour correction at level 4
                     },
                     .commands = {{'e', {0}}, {'C', {0x01}}, {'D', {3}}, {'B', {0x01}}, {'s', {0}}, Tone('M', 0x10),
                                  {'Z', {0x02}}, {'K', {0}}, {'Q', {0}}, {'g', {0}}, kResolution300, kZoom100,
                                  Word16('A', {0, 0, 8, 1}), {'d', {1}}},
                     .blocks = {LineBlock(0, 4, 1, Pattern(1, 4)), LineBlock(0, 4, 1, Pattern(1, 4)),
                                LineBlock(kFinal, 4, 1, Pattern(1, 4))},
                     .afterStart = {kAckByte, kAckByte}},
        SequenceCase{.name = "HalftoneThreeAtLevel3HasNoS", .scanner = Level('B', '5'),
                     .pixelType = TARNWICK_PIXEL_GRAY8, .width = 16,
                     .settings = [](ScannerRecord& r) {
                         r.halftoneThreeFlag = 1;
                         r.commandSFlag = 1;
                         // Level 3 accepts the matrix, unlike level 4 in the case above: the limit
                         // does not simply rise with the level.
                         r.downloadMatrix = 1;
                     },
                     .commands = {{'C', {0x00}}, {'D', {8}}, {'B', {0x03}}, {'Z', {0x02}}, {'L', {0}},
                                  {'m', {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {'M', {1}}, {'K', {0}}, {'Q', {0}}, {'g', {0}},
                                  kResolution300, kZoom100, Word16('A', {0, 0, 16, 1}), {'d', {1}}},
                     .blocks = {LineBlock(kFinal, 16, 1, Pattern(1, 16))}, .afterStart = {}},
        SequenceCase{.name = "DeepColourLevel2SendsTwelveBits", .scanner = Level('B', '4'),
                     .pixelType = TARNWICK_PIXEL_RGB48, .width = 8,
                     .settings = [](ScannerRecord& r) { r.downloadTone = 1; },
                     .commands = {{'C', {0x13}}, {'D', {12}}, {'B', {0x01}}, Tone('R', 0x10), Tone('G', 0x20),
                                  Tone('B', 0x30), {'Z', {0}}, {'M', {0}}, {'Q', {0}}, {'g', {0}}, kResolution300,
                                  kZoom100, Word16('A', {0, 0, 8, 1}), {'d', {1}}},
                     .blocks = {LineBlock(kFinal, 48, 1, Pattern(1, 48))}, .afterStart = {}}),
    [](const auto& info) { return info.param.name; });

// ---- the window ----------------------------------------------------------------------------

struct WindowCase {
    std::string name;
    ScannerSetup scanner;
    std::uint32_t pixelType;
    // Areas are measured at 1200, the highest resolution of the Flatbed setup. At 300 a width of
    // 10200 is therefore 2550 pixels, and the 4800 of the option unit is 1200.
    std::uint16_t resolution;
    std::uint32_t left;
    // The top and the height are not cut to the area: level 8 sends 0xFFFF for both as given. What
    // stops them there is a value that does not fit in 16 bits, such as 0x10000.
    std::uint32_t top;
    // The width wanted, which need not be a multiple of 8. The engine sends one: 100 is rounded up
    // to 104 where there is room, and 2550 is rounded down to 2544 at the edge of the area.
    std::uint32_t width;
    std::uint32_t height;
    // Where the scanner mirrors, the extra pixels go to the left: left 10 and width 100 become 6
    // and 104. At left 2 there is no room for them, so the window shrinks to 96 and starts at 6.
    // Below level 3 the window stays at 0 with width 104, and the 4 extra pixels are recorded as
    // padding instead.
    std::uint32_t mirror;
    // With the value 1 the mirror correction below level 3 is switched off, and padPixels is then
    // 0 instead of 4.
    std::uint32_t commandGByte;
    // 0 is the scanner's own area. Both 1 and 5 are limited by the option area, so a number past
    // the table is still usable.
    std::uint8_t areaSelect;
    // False for the level 8 cases whose origin or size is out of range. They are refused before
    // ESC 'A', whereas the lower levels cut a width that is too large and send it.
    bool windowSent;
    std::vector<std::uint16_t> window;  // x, y, width, height as sent
    // Pixels of the wanted line that the window does not deliver: 2550 - 2544 = 6 at the area
    // edge, and 2000 - 1200 = 800 for the option unit. A width cut at 16128 or 4096 is reported
    // through the error and leaves this at 0.
    std::uint16_t padPixels;
    // A cut is reported along with a window that was sent. It can even come with an unchanged
    // width: 16024 pixels of 48 bits, 769152 bits per line, are sent as they are and still marked.
    int error;
};

// The default width is that of the standard area. The cases about the width limits pass 40000,
// since the area edge would otherwise cut the window before the limit under test is reached.
ScannerSetup Flatbed(char digit, std::uint16_t width = 10200, ExtStatus ext = {}) {
    ScannerSetup s = Level('B', digit, ext);
    s.resolutions = {300, 600, 1200};
    s.width = width;
    return s;
}

const ExtStatus kTpu{.tpu = 0x80, .tpuWidth = 4800, .tpuHeight = 6000};

class WindowTest : public EscEngineTest, public ::testing::WithParamInterface<WindowCase> {};

TEST_P(WindowTest, PlacesTheWindowAndCorrectsTheWidth) {
    const WindowCase& c = GetParam();
    OpenScanner(c.scanner);
    SetPage(c.pixelType, c.width, c.height, c.resolution);
    // SetPage takes only the size and the resolution, so the origin is stored separately, before
    // InitAcquire.
    record_.imageLeft = c.left;
    record_.imageTop = c.top;
    record_.mirror = c.mirror;
    record_.commandGByte = c.commandGByte;
    record_.areaSelect = c.areaSelect;
    AcquireInfo info{};
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info);
    // More acknowledgements than any of the cases can use. The number of settings differs with the
    // level, and this test does not check what is left over.
    Queue(Concat({StatusHeader(), Acks(60)}));
    // Calls the settings step on its own, so no scan is started and no image data has to be
    // queued.
    const auto [streamTaken, windowError] = EscEngineInspector::SendSettings(*engine_);
    // This stays 1 even when the window is refused: the first value tells whether the settings
    // that shape the data were accepted, and a window error is reported by the second.
    EXPECT_EQ(streamTaken, 1);
    const Bytes written = Written();
    if (c.windowSent) {
        Bytes expected;
        for (std::uint16_t v : c.window) PutLe16(expected, v);
        // Nothing may follow the four words. ESC 'd' is missing here although block mode is used
        // from digit '4' on, because it is sent after this step.
        EXPECT_EQ(After(written, Esc('A')), expected);
        EXPECT_EQ(EscEngineInspector::PadPixels(*engine_), c.padPixels);
    } else {
        EXPECT_TRUE(After(written, Esc('A')).empty());
        // Resolution and zoom still go out before the window is judged, so ESC 'H' with its two
        // bytes is the end of a refused sequence.
        EXPECT_EQ(After(written, Concat({Esc('H'), Bytes{100, 100}})), Bytes{});  // nothing after ESC 'H'
    }
    EXPECT_EQ(windowError, static_cast<std::uint32_t>(c.error));
}

// The limits are tested on both sides where they matter. At level 8 a width of 32752 passes and
// 32760, the next multiple of 8, is refused. At digit '6' the same kind of page is cut to 16128,
// and level one cuts 5000 to 4096. Most cases use grey pixels, so that the width limit is reached
// and not the one on bits per line.
INSTANTIATE_TEST_SUITE_P(
    Windows, WindowTest,
    ::testing::Values(
        WindowCase{.name = "CutAtTheAreaEdge", .scanner = Flatbed('6'), .pixelType = TARNWICK_PIXEL_GRAY8,
                   .resolution = 300, .left = 0, .top = 0, .width = 2550, .height = 10, .mirror = 0, .commandGByte = 0,
                   .areaSelect = 0, .windowSent = true, .window = {0, 0, 2544, 10}, .padPixels = 6,
                   .error = TARNWICK_ERROR_NONE},
        WindowCase{.name = "AboveTheExactRateTheWidthComesFromPercentages", .scanner = Flatbed('6'),
                   .pixelType = TARNWICK_PIXEL_GRAY8, .resolution = 1200, .left = 0, .top = 5, .width = 10200,
                   .height = 10, .mirror = 0, .commandGByte = 0, .areaSelect = 0, .windowSent = true,
                   .window = {0, 5, 10200, 10}, .padPixels = 0, .error = TARNWICK_ERROR_NONE},
        WindowCase{.name = "RoundedUpToEightPixels", .scanner = Flatbed('6'), .pixelType = TARNWICK_PIXEL_GRAY8,
                   .resolution = 300, .left = 40, .top = 7, .width = 100, .height = 10, .mirror = 0, .commandGByte = 0,
                   .areaSelect = 0, .windowSent = true, .window = {40, 7, 104, 10}, .padPixels = 0,
                   .error = TARNWICK_ERROR_NONE},
        WindowCase{.name = "MirroredGrowsToTheLeft", .scanner = Flatbed('6'), .pixelType = TARNWICK_PIXEL_GRAY8,
                   .resolution = 300, .left = 10, .top = 0, .width = 100, .height = 10, .mirror = 1, .commandGByte = 0,
                   .areaSelect = 0, .windowSent = true, .window = {6, 0, 104, 10}, .padPixels = 0,
                   .error = TARNWICK_ERROR_NONE},
        WindowCase{.name = "MirroredAtTheLeftEdgeShrinksAndPads", .scanner = Flatbed('6'),
                   .pixelType = TARNWICK_PIXEL_GRAY8, .resolution = 300, .left = 2, .top = 0, .width = 100,
                   .height = 10, .mirror = 1, .commandGByte = 0, .areaSelect = 0, .windowSent = true,
                   .window = {6, 0, 96, 10}, .padPixels = 4, .error = TARNWICK_ERROR_NONE},
        // Only the 50 pixels up to the edge belong to the window; the rest of the line is padded.
        WindowCase{.name = "MirroredPastTheRightEdgeIsAnchoredThereAndPadded", .scanner = Flatbed('6'),
                   .pixelType = TARNWICK_PIXEL_GRAY8, .resolution = 300, .left = 2500, .top = 0, .width = 100,
                   .height = 10, .mirror = 1, .commandGByte = 0, .areaSelect = 0, .windowSent = true,
                   .window = {2494, 0, 56, 10}, .padPixels = 50, .error = TARNWICK_ERROR_NONE},
        WindowCase{.name = "MirrorBelowLevel3IsCorrectedByTheLineRoutines", .scanner = Flatbed('4'),
                   .pixelType = TARNWICK_PIXEL_GRAY8, .resolution = 300, .left = 0, .top = 0, .width = 100,
                   .height = 10, .mirror = 1, .commandGByte = 0, .areaSelect = 0, .windowSent = true,
                   .window = {0, 0, 104, 10}, .padPixels = 4, .error = TARNWICK_ERROR_NONE},
        WindowCase{.name = "MirrorCorrectionOffWhenCommandGIsOne", .scanner = Flatbed('4'),
                   .pixelType = TARNWICK_PIXEL_GRAY8, .resolution = 300, .left = 0, .top = 0, .width = 100,
                   .height = 10, .mirror = 1, .commandGByte = 1, .areaSelect = 0, .windowSent = true,
                   .window = {0, 0, 104, 10}, .padPixels = 0, .error = TARNWICK_ERROR_NONE},
        WindowCase{.name = "WiderThan16128IsCut", .scanner = Flatbed('6', 40000), .pixelType = TARNWICK_PIXEL_GRAY8,
                   .resolution = 1200, .left = 0, .top = 0, .width = 20000, .height = 10, .mirror = 0,
                   .commandGByte = 0, .areaSelect = 0, .windowSent = true, .window = {0, 0, 16128, 10}, .padPixels = 0,
                   .error = TARNWICK_ERROR_WINDOW_CUT},
        WindowCase{.name = "TooManyBitsPerLineMarksTheCut", .scanner = Flatbed('6', 40000),
                   .pixelType = TARNWICK_PIXEL_RGB48, .resolution = 1200, .left = 0, .top = 0, .width = 16024,
                   .height = 10, .mirror = 0, .commandGByte = 0, .areaSelect = 0, .windowSent = true,
                   .window = {0, 0, 16024, 10}, .padPixels = 0, .error = TARNWICK_ERROR_WINDOW_CUT},
        WindowCase{.name = "LevelOneIsCutAt4096", .scanner = Flatbed('3', 40000), .pixelType = TARNWICK_PIXEL_GRAY8,
                   .resolution = 1200, .left = 0, .top = 0, .width = 5000, .height = 10, .mirror = 0, .commandGByte = 0,
                   .areaSelect = 0, .windowSent = true, .window = {0, 0, 4096, 10}, .padPixels = 0,
                   .error = TARNWICK_ERROR_WINDOW_CUT},
        WindowCase{.name = "Level8OriginBeyond16Bits", .scanner = Flatbed('8', 40000),
                   .pixelType = TARNWICK_PIXEL_GRAY8, .resolution = 1200, .left = 0x10000, .top = 0, .width = 16,
                   .height = 10, .mirror = 0, .commandGByte = 0, .areaSelect = 0, .windowSent = false, .window = {},
                   .padPixels = 0, .error = TARNWICK_ERROR_WINDOW_ORIGIN},
        WindowCase{.name = "Level8TopBeyond16Bits", .scanner = Flatbed('8'), .pixelType = TARNWICK_PIXEL_GRAY8,
                   .resolution = 300, .left = 0, .top = 0x10000, .width = 16, .height = 10, .mirror = 0,
                   .commandGByte = 0, .areaSelect = 0, .windowSent = false, .window = {}, .padPixels = 0,
                   .error = TARNWICK_ERROR_WINDOW_ORIGIN},
        WindowCase{.name = "Level8WiderThan32752", .scanner = Flatbed('8', 40000), .pixelType = TARNWICK_PIXEL_GRAY8,
                   .resolution = 1200, .left = 0, .top = 0, .width = 32760, .height = 10, .mirror = 0,
                   .commandGByte = 0, .areaSelect = 0, .windowSent = false, .window = {}, .padPixels = 0,
                   .error = TARNWICK_ERROR_WINDOW_SIZE},
        WindowCase{.name = "Level8HeightBeyond16Bits", .scanner = Flatbed('8'), .pixelType = TARNWICK_PIXEL_GRAY8,
                   .resolution = 300, .left = 0, .top = 0, .width = 16, .height = 0x10000, .mirror = 0,
                   .commandGByte = 0, .areaSelect = 0, .windowSent = false, .window = {}, .padPixels = 0,
                   .error = TARNWICK_ERROR_WINDOW_SIZE},
        WindowCase{.name = "Level8AcceptsWidthsUpTo32752", .scanner = Flatbed('8', 40000),
                   .pixelType = TARNWICK_PIXEL_GRAY8, .resolution = 1200, .left = 0, .top = 0xFFFF, .width = 32752,
                   .height = 0xFFFF, .mirror = 0, .commandGByte = 0, .areaSelect = 0, .windowSent = true,
                   .window = {0, 0xFFFF, 32752, 0xFFFF}, .padPixels = 0, .error = TARNWICK_ERROR_NONE},
        WindowCase{.name = "OptionAreaLimitsTheWindow", .scanner = Flatbed('8', 10200, kTpu),
                   .pixelType = TARNWICK_PIXEL_GRAY8, .resolution = 300, .left = 0, .top = 0, .width = 2000,
                   .height = 10, .mirror = 0, .commandGByte = 0, .areaSelect = 1, .windowSent = true,
                   .window = {0, 0, 1200, 10}, .padPixels = 800, .error = TARNWICK_ERROR_NONE},
        WindowCase{.name = "SelectionPastTheTableUsesTheOptionArea", .scanner = Flatbed('8', 10200, kTpu),
                   .pixelType = TARNWICK_PIXEL_GRAY8, .resolution = 300, .left = 0, .top = 0, .width = 2000,
                   .height = 10, .mirror = 0, .commandGByte = 0, .areaSelect = 5, .windowSent = true,
                   .window = {0, 0, 1200, 10}, .padPixels = 800, .error = TARNWICK_ERROR_NONE}),
    [](const auto& info) { return info.param.name; });

TEST_F(EscEngineTest, SelectedAreaIsSentAsGivenWithAnOptionUnit) {
    OpenScanner(Flatbed('8', 10200, kTpu));
    SetPage(TARNWICK_PIXEL_GRAY8, 16, 1);
    // The window cases show the limit falling back to the option area for this number; the command
    // itself must still carry 5.
    record_.areaSelect = 5;
    AcquireInfo info{};
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info);
    Queue(Concat({StatusHeader(), Acks(60)}));
    EscEngineInspector::SendSettings(*engine_);
    // Five bytes cover ESC 'F', ESC 'e' and its parameter, which also proves that the area is
    // selected before any other setting.
    EXPECT_EQ(Slice(Written(), 0, 5), Concat({Esc('F'), Esc('e'), Bytes{5}}));
}

TEST_F(EscEngineTest, FailedStatusRequestSendsNoSetting) {
    OpenScanner();
    SetPage(TARNWICK_PIXEL_GRAY8, 16, 1);
    AcquireInfo info{};
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info);
    // The reply does not begin with STX, so the status counts as failed even though it has the
    // full header length.
    Queue(Bytes{0x15, 0x00, 0x00, 0x00});
    EXPECT_EQ(EscEngineInspector::SendSettings(*engine_).first, 0);
    EXPECT_EQ(Written(), Esc('F'));
}

TEST_F(EscEngineTest, RefusedSettingsDoNotStopTheSequence) {
    OpenScanner(Level('B', '3'));
    SetPage(TARNWICK_PIXEL_GRAY8, 16, 1);
    AcquireInfo info{};
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info);
    // Every command is refused: only the commands themselves go out, the window last.
    Queue(Concat({StatusHeader(), Bytes(9, kNakByte)}));
    // The first value is 0 because commands that shape the data are among those refused, yet the
    // sequence runs on to ESC 'A'.
    EXPECT_EQ(EscEngineInspector::SendSettings(*engine_).first, 0);
    // A refused command must not be followed by its parameters: the scanner would take them for
    // new commands.
    EXPECT_EQ(Written(), Concat({Esc('F'), Esc('C'), Esc('D'), Esc('B'), Esc('Z'), Esc('L'), Esc('M'), Esc('R'),
                                 Esc('H'), Esc('A')}));
}

// ---- a refused setting, one command at a time ------------------------------------------------

// What a level-8 scanner with a feeder is sent before a grey page of 16 x 1 pixels, with the
// tone tables (and then without them, when brightness is sent instead).
std::vector<Command> FullSequence(bool toneTables) {
    // Kept apart because the two variants differ only in the middle; what comes before and after
    // is the same for both.
    std::vector<Command> tone;
    if (toneTables) {
        // 0x20 is the gammaForTables value set by the test. The three seeds are those used by
        // FillTables, so this list and the record have to be changed together.
        tone = {Tone('R', 0x10), Tone('G', 0x20), Tone('B', 0x30), {'Z', {0x20}}};
    } else {
        // The gamma and brightness are left at the record's defaults, which are sent as 2 and 0.
        tone = {{'Z', {0x02}}, {'L', {0}}};
    }
    // ESC 'e' is there because the test opens a scanner with a feeder, and its 0 selects the
    // scanner's own area. ESC 't' is there because the test sets a threshold.
    std::vector<Command> commands{{'e', {0}}, {'N', {0}}, {'C', {0x00}}, {'D', {8}}, {'B', {0x01}}, {'s', {0}},
                                  {'t', {0x80}}};
    commands.insert(commands.end(), tone.begin(), tone.end());
    const std::vector<Command> rest{{'m', {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {'M', {1}}, {'K', {0}}, {'Q', {0}},
                                    {'g', {0}}, kResolution300, kZoom100, Word16('A', {0, 0, 16, 1}), {'d', {1}}};
    commands.insert(commands.end(), rest.begin(), rest.end());
    return commands;
}

struct RefusalCase {
    // Case matters: 'z' is the tone table and 'Z' the gamma, and 'm', 'M' and 'd', 'D' are pairs
    // of different commands as well.
    char letter;      // the first command with this letter is answered with NAK
    bool toneTables;  // ESC 'L' is only sent without them
    // True where a refusal would leave the engine with data of another size, depth or source than
    // it expects.
    bool startFails;
};

class RefusedSettingTest : public EscEngineTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedSettingTest, StopsThePageOnlyWhenItShapesTheData) {
    const RefusalCase& c = GetParam();
    OpenScanner(Level('B', '8', ExtStatus{.adf = 0x80, .adfWidth = 10200, .adfHeight = 14040}));
    SetPage(TARNWICK_PIXEL_GRAY8, 16, 1);
    FillTables(record_);
    // The settings here must stay in step with FullSequence, which spells out the commands that
    // follow from them.
    record_.downloadTone = c.toneTables;
    record_.gammaForTables = 0x20;
    record_.downloadMatrix = 1;
    record_.threshold = 0x80;
    AcquireInfo info{};
    ASSERT_GT(engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info), 0);

    // The scanner answers the refused command with NAK (its parameters are then not sent)
    // and every other with ACK for the command and for its parameters.
    Bytes replies = StatusHeader();
    Bytes expected = Esc('F');
    // Limits the refusal to the first match. For 'z' the red table is refused while the green and
    // blue ones are accepted, so the engine has to carry on within the group too.
    bool refused = false;
    for (const Command& command : FullSequence(c.toneTables)) {
        if (!refused && command.letter == c.letter) {
            refused = true;
            replies.push_back(kNakByte);
            // Only the two bytes of the command are expected, without parameters, matching the
            // single NAK queued for it.
            expected = Concat({expected, Esc(command.letter)});
            continue;
        }
        // One ACK answers the command and one its whole parameter block, however long that is: a
        // tone table of 257 bytes gets a single one.
        replies = Concat({replies, Acks(2)});
        expected = Concat({expected, WireOf({command})});
    }
    // Guards against a case that tests nothing, such as 'L' with tone tables, where the command is
    // not part of the sequence.
    ASSERT_TRUE(refused) << "no ESC '" << c.letter << "' in the sequence";
    // The image block is queued in the failing cases as well, so a scan started by mistake would
    // find data and be seen.
    Queue(Concat({replies, LineBlock(kFinal, 16, 1, Pattern(1, 16))}));
    Bytes buffer(info.bytesPerLine);

    const int result = engine_->AcquireImage(buffer.data(), info.bytesPerLine, &info);
    if (c.startFails) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Value(info.status), TARNWICK_ACQUIRE_FAILED);
        // The refusal reaches the caller as a general device error; which command was refused is
        // not reported.
        EXPECT_EQ(Error(), TARNWICK_ERROR_DEVICE);
        // Up to ESC 'd' the sequence is sent in full all the same; no scan is started.
        EXPECT_EQ(Written(), c.letter == 'd' ? expected : Slice(expected, 0, expected.size() - 3));
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Value(info.status), TARNWICK_ACQUIRE_OK);
        EXPECT_EQ(Error(), TARNWICK_ERROR_NONE);
        // The pixels arrive unchanged, so a refused quality setting is not made up for in
        // software.
        EXPECT_EQ(buffer, Pattern(1, 16));
        // The scan starts right after the last setting; no refused command is repeated.
        EXPECT_EQ(Written(), Concat({expected, Esc('G')}));
    }
}

// Each command letter of the two sequences has one case. ESC 'L' needs the variant without tone
// tables, as it is absent from the other one.
INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedSettingTest,
    ::testing::Values(
        // The data stream's shape and source.
        RefusalCase{.letter = 'e', .toneTables = true, .startFails = true},
        RefusalCase{.letter = 'C', .toneTables = true, .startFails = true},
        RefusalCase{.letter = 'D', .toneTables = true, .startFails = true},
        RefusalCase{.letter = 'R', .toneTables = true, .startFails = true},
        RefusalCase{.letter = 'H', .toneTables = true, .startFails = true},
        RefusalCase{.letter = 'A', .toneTables = true, .startFails = true},
        RefusalCase{.letter = 'd', .toneTables = true, .startFails = true},
        // Image quality: the page is scanned all the same.
        RefusalCase{.letter = 'N', .toneTables = true, .startFails = false},
        RefusalCase{.letter = 'B', .toneTables = true, .startFails = false},
        RefusalCase{.letter = 's', .toneTables = true, .startFails = false},
        RefusalCase{.letter = 't', .toneTables = true, .startFails = false},
        RefusalCase{.letter = 'z', .toneTables = true, .startFails = false},
        RefusalCase{.letter = 'Z', .toneTables = true, .startFails = false},
        RefusalCase{.letter = 'L', .toneTables = false, .startFails = false},
        RefusalCase{.letter = 'm', .toneTables = true, .startFails = false},
        RefusalCase{.letter = 'M', .toneTables = true, .startFails = false},
        RefusalCase{.letter = 'K', .toneTables = true, .startFails = false},
        RefusalCase{.letter = 'Q', .toneTables = true, .startFails = false},
        RefusalCase{.letter = 'g', .toneTables = true, .startFails = false}),
    [](const auto& info) {
        const char letter = info.param.letter;
        // The prefix keeps pairs such as Upper with Z and Lower with z apart even where names are
        // compared without regard to case. The cast is needed because isupper is undefined for
        // negative char values.
        return std::string(std::isupper(static_cast<unsigned char>(letter)) ? "Upper" : "Lower") + letter;
    });

TEST_F(EscEngineTest, FailedStatusRequestFailsTheStart) {
    OpenScanner();
    SetPage(TARNWICK_PIXEL_GRAY8, 16, 1);
    AcquireInfo info{};
    ASSERT_GT(engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info), 0);
    // The same bad status as in the settings test above, now through AcquireImage, where it must
    // end in a device error and a result of 0.
    Queue(Bytes{0x15, 0x00, 0x00, 0x00});
    Bytes buffer(info.bytesPerLine);
    EXPECT_EQ(engine_->AcquireImage(buffer.data(), info.bytesPerLine, &info), 0);
    EXPECT_EQ(Error(), TARNWICK_ERROR_DEVICE);
    // Neither a setting nor ESC 'G' may follow a failed status, so the scanner is left without a
    // scan in progress.
    EXPECT_EQ(Written(), Esc('F'));
}

}  // namespace
}  // namespace tarnwick::test
