// The setting commands before a page, and the scan window.
#include <cctype>
#include <functional>

#include "esc_scanner.h"

namespace tarnwick::test {
namespace {

Bytes Table(std::uint8_t seed) {
    Bytes t(256);
    for (int i = 0; i < 256; ++i) t[i] = static_cast<std::uint8_t>(seed + i);
    return t;
}

void FillTables(ScannerRecord& r) {
    const Bytes red = Table(0x10), green = Table(0x20), blue = Table(0x30);
    std::copy(red.begin(), red.end(), r.toneR);
    std::copy(green.begin(), green.end(), r.toneG);
    std::copy(blue.begin(), blue.end(), r.toneB);
    for (int i = 0; i < 9; ++i) r.colourMatrix[i] = static_cast<std::uint8_t>(i + 1);
}

Command Tone(char selector, std::uint8_t seed) {
    return Command{'z', Concat({Bytes{static_cast<std::uint8_t>(selector)}, Table(seed)})};
}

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
    std::function<void(ScannerRecord&)> settings;
    std::vector<Command> commands;  // everything between ESC 'F' and ESC 'G'
    std::vector<Bytes> blocks;      // the page's data
    Bytes afterStart;               // what the engine answers to the blocks
};

class SettingSequenceTest : public EscEngineTest, public ::testing::WithParamInterface<SequenceCase> {};

TEST_P(SettingSequenceTest, SendsEverySettingInOrderThenStarts) {
    const SequenceCase& c = GetParam();
    OpenScanner(c.scanner);
    SetPage(c.pixelType, c.width, 1);
    FillTables(record_);
    c.settings(record_);
    AcquireInfo info{};
    ASSERT_GT(engine_->InitAcquire(1, nullptr, &info), 0);
    Queue(Concat({StatusHeader(), SettingAcks(c.commands)}));
    for (const Bytes& block : c.blocks) Queue(block);
    for (std::size_t i = 0; i + 1 < c.blocks.size(); ++i) Queue(Bytes{});
    Bytes buffer(info.bytesPerLine);
    EXPECT_EQ(engine_->AcquireImage(buffer.data(), info.bytesPerLine, &info), 1);
    EXPECT_EQ(Error(), 0);
    EXPECT_EQ(Written(), Concat({Esc('F'), WireOf(c.commands), Esc('G'), c.afterStart}));
    EXPECT_EQ(ScriptPendingReply(), 0u);
}

const Command kResolution300 = Word16('R', {300, 300});
const Command kZoom100{'H', {100, 100}};

INSTANTIATE_TEST_SUITE_P(
    Pages, SettingSequenceTest,
    ::testing::Values(
        SequenceCase{"GreyLevel8",
                     Level('B', '8'),
                     2,
                     16,
                     [](ScannerRecord& r) {
                         r.filmByte = 7;
                         r.halftoneIndex = 2;
                         r.gammaX100 = 220;
                         r.brightness = -1000;
                         r.sharpness = 999;
                         r.commandGByte = 0x105;
                     },
                     {{'N', {7}}, {'C', {0x00}}, {'D', {8}}, {'B', {0x10}}, {'s', {0}}, {'Z', {0x02}},
                      {'L', {0xFD}}, {'M', {0}}, {'K', {0}}, {'Q', {1}}, {'g', {0x05}}, kResolution300, kZoom100,
                      Word16('A', {0, 0, 16, 1}), {'d', {1}}},
                     {LineBlock(kFinal, 16, 1, Pattern(1, 16))},
                     {}},
        SequenceCase{"ColourWithToneTablesAndMatrixLevel6",
                     Level('B', '6'),
                     5,
                     8,
                     [](ScannerRecord& r) {
                         r.downloadTone = 1;
                         r.gammaForTables = 0x0120;
                         r.downloadMatrix = 1;
                         r.commandSFlag = 1;
                         r.colourOneFlag = 1;  // only line-sequence colour is changed by it
                         r.brightness = 5000;  // not sent with tone tables
                         r.halftoneIndex = 12;  // past the table: row 0
                     },
                     {{'N', {0}}, {'C', {0x13}}, {'D', {8}}, {'B', {0x01}}, {'s', {1}}, Tone('R', 0x10),
                      Tone('G', 0x20), Tone('B', 0x30), {'Z', {0x20}}, {'m', {1, 2, 3, 4, 5, 6, 7, 8, 9}},
                      {'M', {1}}, {'K', {0}}, {'Q', {0}}, {'g', {0}}, kResolution300, kZoom100,
                      Word16('A', {0, 0, 8, 1}), {'d', {1}}},
                     {LineBlock(kFinal, 24, 1, Pattern(1, 24))},
                     {}},
        SequenceCase{"SingleChannelLevel7",
                     Level('B', '7'),
                     2,
                     16,
                     [](ScannerRecord& r) {
                         r.dropoutMode = 1;
                         r.dropoutChannel = 2;
                         r.downloadTone = 1;
                         r.gammaForTables = 0x10;
                         r.downloadMatrix = 1;  // no matrix in single-channel mode
                         r.mirror = 1;
                         r.commandGByte = 1;
                     },
                     {{'N', {0}}, {'C', {0x20}}, {'D', {8}}, {'B', {0x01}}, {'s', {0}}, Tone('M', 0x10),
                      {'Z', {0x10}}, {'K', {1}}, {'Q', {0}}, {'g', {1}}, kResolution300, kZoom100,
                      Word16('A', {0, 0, 16, 1}), {'d', {1}}},
                     {LineBlock(kFinal, 16, 1, Pattern(1, 16))},
                     {}},
        SequenceCase{"LevelOneSendsOnlyTheBasicSettings",
                     Level('B', '3'),
                     2,
                     16,
                     [](ScannerRecord& r) {
                         r.downloadTone = 1;    // needs level 2
                         r.downloadMatrix = 1;  // likewise
                         r.gammaX100 = 300;
                         r.brightness = 700;
                         r.halftoneIndex = 3;
                         r.mirror = 1;  // no ESC 'K' below level 3
                     },
                     {{'C', {0x00}}, {'D', {8}}, {'B', {0x20}}, {'Z', {0x00}}, {'L', {2}}, {'M', {0}},
                      kResolution300, kZoom100, Word16('A', {0, 0, 16, 1})},
                     {Block(kFinal, 16, Pattern(1, 16))},
                     {}},
        SequenceCase{"BilevelLevel8WithThresholdAndHalftoneThree",
                     Level('B', '8'),
                     0,
                     16,
                     [](ScannerRecord& r) {
                         r.threshold = 0x0180;
                         r.halftoneThreeFlag = 1;
                         r.commandSFlag = 1;
                         r.gammaX100 = 100;
                         r.brightness = -332;
                     },
                     {{'N', {0}}, {'C', {0x00}}, {'D', {1}}, {'B', {0x03}}, {'s', {2}}, {'t', {0x80}}, {'Z', {0x01}},
                      {'L', {0}}, {'M', {0}}, {'K', {0}}, {'Q', {0}}, {'g', {0}}, kResolution300, kZoom100,
                      Word16('A', {0, 0, 16, 1}), {'d', {1}}},
                     {LineBlock(kFinal, 2, 1, Pattern(1, 2))},
                     {}},
        SequenceCase{"LineSequenceColourLevel4WithAdf",
                     Level('A', '5', ExtStatus{.adf = 0x80, .adfWidth = 10200, .adfHeight = 14040}),
                     4,
                     8,
                     [](ScannerRecord& r) {
                         r.colourOneFlag = 1;
                         r.downloadTone = 1;
                         r.gammaForTables = 0x02;
                         r.downloadMatrix = 1;  // no colour correction at level 4
                     },
                     {{'e', {0}}, {'C', {0x01}}, {'D', {3}}, {'B', {0x01}}, {'s', {0}}, Tone('M', 0x10),
                      {'Z', {0x02}}, {'K', {0}}, {'Q', {0}}, {'g', {0}}, kResolution300, kZoom100,
                      Word16('A', {0, 0, 8, 1}), {'d', {1}}},
                     {LineBlock(0, 4, 1, Pattern(1, 4)), LineBlock(0, 4, 1, Pattern(1, 4)),
                      LineBlock(kFinal, 4, 1, Pattern(1, 4))},
                     {kAckByte, kAckByte}},
        SequenceCase{"HalftoneThreeAtLevel3HasNoS",
                     Level('B', '5'),
                     2,
                     16,
                     [](ScannerRecord& r) {
                         r.halftoneThreeFlag = 1;
                         r.commandSFlag = 1;
                         r.downloadMatrix = 1;
                     },
                     {{'C', {0x00}}, {'D', {8}}, {'B', {0x03}}, {'Z', {0x02}}, {'L', {0}},
                      {'m', {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {'M', {1}}, {'K', {0}}, {'Q', {0}}, {'g', {0}},
                      kResolution300, kZoom100, Word16('A', {0, 0, 16, 1}), {'d', {1}}},
                     {LineBlock(kFinal, 16, 1, Pattern(1, 16))},
                     {}},
        SequenceCase{"DeepColourLevel2SendsTwelveBits",
                     Level('B', '4'),
                     7,
                     8,
                     [](ScannerRecord& r) { r.downloadTone = 1; },
                     {{'C', {0x13}}, {'D', {12}}, {'B', {0x01}}, Tone('R', 0x10), Tone('G', 0x20), Tone('B', 0x30),
                      {'Z', {0}}, {'M', {0}}, {'Q', {0}}, {'g', {0}}, kResolution300, kZoom100,
                      Word16('A', {0, 0, 8, 1}), {'d', {1}}},
                     {LineBlock(kFinal, 48, 1, Pattern(1, 48))},
                     {}}),
    [](const auto& info) { return info.param.name; });

// ---- the window ----------------------------------------------------------------------------

struct WindowCase {
    std::string name;
    ScannerSetup scanner;
    std::uint32_t pixelType;
    std::uint16_t resolution;
    std::uint32_t left, top, width, height;
    std::uint32_t mirror;
    std::uint32_t commandGByte;
    std::uint8_t areaSelect;
    bool windowSent;
    std::vector<std::uint16_t> window;  // x, y, width, height as sent
    std::uint16_t padPixels;
    int error;
};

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
    record_.imageLeft = c.left;
    record_.imageTop = c.top;
    record_.mirror = c.mirror;
    record_.commandGByte = c.commandGByte;
    record_.areaSelect = c.areaSelect;
    AcquireInfo info{};
    engine_->InitAcquire(1, nullptr, &info);
    Queue(Concat({StatusHeader(), Acks(60)}));
    const auto [streamTaken, windowError] = EscEngineInspector::SendSettings(*engine_);
    EXPECT_EQ(streamTaken, 1);
    const Bytes written = Written();
    if (c.windowSent) {
        Bytes expected;
        for (std::uint16_t v : c.window) PutLe16(expected, v);
        EXPECT_EQ(After(written, Esc('A')), expected);
        EXPECT_EQ(EscEngineInspector::PadPixels(*engine_), c.padPixels);
    } else {
        EXPECT_TRUE(After(written, Esc('A')).empty());
        EXPECT_EQ(After(written, Concat({Esc('H'), Bytes{100, 100}})), Bytes{});  // nothing after ESC 'H'
    }
    EXPECT_EQ(windowError, static_cast<std::uint32_t>(c.error));
}

INSTANTIATE_TEST_SUITE_P(
    Windows, WindowTest,
    ::testing::Values(
        WindowCase{"CutAtTheAreaEdge", Flatbed('6'), 2, 300, 0, 0, 2550, 10, 0, 0, 0, true, {0, 0, 2544, 10}, 6, 0},
        WindowCase{"AboveTheExactRateTheWidthComesFromPercentages", Flatbed('6'), 2, 1200, 0, 5, 10200, 10, 0, 0, 0,
                   true, {0, 5, 10200, 10}, 0, 0},
        WindowCase{"RoundedUpToEightPixels", Flatbed('6'), 2, 300, 40, 7, 100, 10, 0, 0, 0, true, {40, 7, 104, 10}, 0,
                   0},
        WindowCase{"MirroredGrowsToTheLeft", Flatbed('6'), 2, 300, 10, 0, 100, 10, 1, 0, 0, true, {6, 0, 104, 10}, 0,
                   0},
        WindowCase{"MirroredAtTheLeftEdgeShrinksAndPads", Flatbed('6'), 2, 300, 2, 0, 100, 10, 1, 0, 0, true,
                   {6, 0, 96, 10}, 4, 0},
        // Only the 50 pixels up to the edge belong to the window; the rest of the line is padded.
        WindowCase{"MirroredPastTheRightEdgeIsAnchoredThereAndPadded", Flatbed('6'), 2, 300, 2500, 0, 100, 10, 1, 0, 0,
                   true, {2494, 0, 56, 10}, 50, 0},
        WindowCase{"MirrorBelowLevel3IsCorrectedByTheLineRoutines", Flatbed('4'), 2, 300, 0, 0, 100, 10, 1, 0, 0, true,
                   {0, 0, 104, 10}, 4, 0},
        WindowCase{"MirrorCorrectionOffWhenCommandGIsOne", Flatbed('4'), 2, 300, 0, 0, 100, 10, 1, 1, 0, true,
                   {0, 0, 104, 10}, 0, 0},
        WindowCase{"WiderThan16128IsCut", Flatbed('6', 40000), 2, 1200, 0, 0, 20000, 10, 0, 0, 0, true,
                   {0, 0, 16128, 10}, 0, 16},
        WindowCase{"TooManyBitsPerLineMarksTheCut", Flatbed('6', 40000), 7, 1200, 0, 0, 16024, 10, 0, 0, 0, true,
                   {0, 0, 16024, 10}, 0, 16},
        WindowCase{"LevelOneIsCutAt4096", Flatbed('3', 40000), 2, 1200, 0, 0, 5000, 10, 0, 0, 0, true,
                   {0, 0, 4096, 10}, 0, 16},
        WindowCase{"Level8OriginBeyond16Bits", Flatbed('8', 40000), 2, 1200, 0x10000, 0, 16, 10, 0, 0, 0, false, {}, 0,
                   34},
        WindowCase{"Level8TopBeyond16Bits", Flatbed('8'), 2, 300, 0, 0x10000, 16, 10, 0, 0, 0, false, {}, 0, 34},
        WindowCase{"Level8WiderThan32752", Flatbed('8', 40000), 2, 1200, 0, 0, 32760, 10, 0, 0, 0, false, {}, 0, 35},
        WindowCase{"Level8HeightBeyond16Bits", Flatbed('8'), 2, 300, 0, 0, 16, 0x10000, 0, 0, 0, false, {}, 0, 35},
        WindowCase{"Level8AcceptsWidthsUpTo32752", Flatbed('8', 40000), 2, 1200, 0, 0xFFFF, 32752, 0xFFFF, 0, 0, 0,
                   true, {0, 0xFFFF, 32752, 0xFFFF}, 0, 0},
        WindowCase{"OptionAreaLimitsTheWindow", Flatbed('8', 10200, kTpu), 2, 300, 0, 0, 2000, 10, 0, 0, 1, true,
                   {0, 0, 1200, 10}, 800, 0},
        WindowCase{"SelectionPastTheTableUsesTheOptionArea", Flatbed('8', 10200, kTpu), 2, 300, 0, 0, 2000, 10, 0, 0,
                   5, true, {0, 0, 1200, 10}, 800, 0}),
    [](const auto& info) { return info.param.name; });

TEST_F(EscEngineTest, SelectedAreaIsSentAsGivenWithAnOptionUnit) {
    OpenScanner(Flatbed('8', 10200, kTpu));
    SetPage(2, 16, 1);
    record_.areaSelect = 5;
    AcquireInfo info{};
    engine_->InitAcquire(1, nullptr, &info);
    Queue(Concat({StatusHeader(), Acks(60)}));
    EscEngineInspector::SendSettings(*engine_);
    EXPECT_EQ(Slice(Written(), 0, 5), Concat({Esc('F'), Esc('e'), Bytes{5}}));
}

TEST_F(EscEngineTest, FailedStatusRequestSendsNoSetting) {
    OpenScanner();
    SetPage(2, 16, 1);
    AcquireInfo info{};
    engine_->InitAcquire(1, nullptr, &info);
    Queue(Bytes{0x15, 0x00, 0x00, 0x00});
    EXPECT_EQ(EscEngineInspector::SendSettings(*engine_).first, 0);
    EXPECT_EQ(Written(), Esc('F'));
}

TEST_F(EscEngineTest, RefusedSettingsDoNotStopTheSequence) {
    OpenScanner(Level('B', '3'));
    SetPage(2, 16, 1);
    AcquireInfo info{};
    engine_->InitAcquire(1, nullptr, &info);
    // Every command is refused: only the commands themselves go out, the window last.
    Queue(Concat({StatusHeader(), Bytes(9, kNakByte)}));
    EXPECT_EQ(EscEngineInspector::SendSettings(*engine_).first, 0);
    EXPECT_EQ(Written(), Concat({Esc('F'), Esc('C'), Esc('D'), Esc('B'), Esc('Z'), Esc('L'), Esc('M'), Esc('R'),
                                 Esc('H'), Esc('A')}));
}

// ---- a refused setting, one command at a time ------------------------------------------------

// What a level-8 scanner with a feeder is sent before a grey page of 16 x 1 pixels, with the
// tone tables (and then without them, when brightness is sent instead).
std::vector<Command> FullSequence(bool toneTables) {
    std::vector<Command> tone;
    if (toneTables) {
        tone = {Tone('R', 0x10), Tone('G', 0x20), Tone('B', 0x30), {'Z', {0x20}}};
    } else {
        tone = {{'Z', {0x02}}, {'L', {0}}};
    }
    std::vector<Command> commands{{'e', {0}}, {'N', {0}}, {'C', {0x00}}, {'D', {8}}, {'B', {0x01}}, {'s', {0}},
                                  {'t', {0x80}}};
    commands.insert(commands.end(), tone.begin(), tone.end());
    const std::vector<Command> rest{{'m', {1, 2, 3, 4, 5, 6, 7, 8, 9}}, {'M', {1}}, {'K', {0}}, {'Q', {0}},
                                    {'g', {0}}, kResolution300, kZoom100, Word16('A', {0, 0, 16, 1}), {'d', {1}}};
    commands.insert(commands.end(), rest.begin(), rest.end());
    return commands;
}

struct RefusalCase {
    char letter;      // the first command with this letter is answered with NAK
    bool toneTables;  // ESC 'L' is only sent without them
    bool startFails;
};

class RefusedSettingTest : public EscEngineTest, public ::testing::WithParamInterface<RefusalCase> {};

TEST_P(RefusedSettingTest, StopsThePageOnlyWhenItShapesTheData) {
    const RefusalCase& c = GetParam();
    OpenScanner(Level('B', '8', ExtStatus{.adf = 0x80, .adfWidth = 10200, .adfHeight = 14040}));
    SetPage(2, 16, 1);
    FillTables(record_);
    record_.downloadTone = c.toneTables;
    record_.gammaForTables = 0x20;
    record_.downloadMatrix = 1;
    record_.threshold = 0x80;
    AcquireInfo info{};
    ASSERT_GT(engine_->InitAcquire(1, nullptr, &info), 0);

    // The scanner answers the refused command with NAK (its parameters are then not sent)
    // and every other with ACK for the command and for its parameters.
    Bytes replies = StatusHeader();
    Bytes expected = Esc('F');
    bool refused = false;
    for (const Command& command : FullSequence(c.toneTables)) {
        if (!refused && command.letter == c.letter) {
            refused = true;
            replies.push_back(kNakByte);
            expected = Concat({expected, Esc(command.letter)});
            continue;
        }
        replies = Concat({replies, Acks(2)});
        expected = Concat({expected, WireOf({command})});
    }
    ASSERT_TRUE(refused) << "no ESC '" << c.letter << "' in the sequence";
    Queue(Concat({replies, LineBlock(kFinal, 16, 1, Pattern(1, 16))}));
    Bytes buffer(info.bytesPerLine);

    const int result = engine_->AcquireImage(buffer.data(), info.bytesPerLine, &info);
    if (c.startFails) {
        EXPECT_EQ(result, 0);
        EXPECT_EQ(Value(info.status), 2u);
        EXPECT_EQ(Error(), 22);
        // Up to ESC 'd' the sequence is sent in full all the same; no scan is started.
        EXPECT_EQ(Written(), c.letter == 'd' ? expected : Slice(expected, 0, expected.size() - 3));
    } else {
        EXPECT_EQ(result, 1);
        EXPECT_EQ(Value(info.status), 1u);
        EXPECT_EQ(Error(), 0);
        EXPECT_EQ(buffer, Pattern(1, 16));
        EXPECT_EQ(Written(), Concat({expected, Esc('G')}));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Commands, RefusedSettingTest,
    ::testing::Values(
        // The data stream's shape and source.
        RefusalCase{'e', true, true}, RefusalCase{'C', true, true}, RefusalCase{'D', true, true},
        RefusalCase{'R', true, true}, RefusalCase{'H', true, true}, RefusalCase{'A', true, true},
        RefusalCase{'d', true, true},
        // Image quality: the page is scanned all the same.
        RefusalCase{'N', true, false}, RefusalCase{'B', true, false}, RefusalCase{'s', true, false},
        RefusalCase{'t', true, false}, RefusalCase{'z', true, false}, RefusalCase{'Z', true, false},
        RefusalCase{'L', false, false}, RefusalCase{'m', true, false}, RefusalCase{'M', true, false},
        RefusalCase{'K', true, false}, RefusalCase{'Q', true, false}, RefusalCase{'g', true, false}),
    [](const auto& info) {
        const char letter = info.param.letter;
        return std::string(std::isupper(static_cast<unsigned char>(letter)) ? "Upper" : "Lower") + letter;
    });

TEST_F(EscEngineTest, FailedStatusRequestFailsTheStart) {
    OpenScanner();
    SetPage(2, 16, 1);
    AcquireInfo info{};
    ASSERT_GT(engine_->InitAcquire(1, nullptr, &info), 0);
    Queue(Bytes{0x15, 0x00, 0x00, 0x00});
    Bytes buffer(info.bytesPerLine);
    EXPECT_EQ(engine_->AcquireImage(buffer.data(), info.bytesPerLine, &info), 0);
    EXPECT_EQ(Error(), 22);
    EXPECT_EQ(Written(), Esc('F'));
}

}  // namespace
}  // namespace tarnwick::test
