// The settings sent on a page's first AcquireImage: tone curves, colour matrix and the FS 'W'
// parameter block, byte by byte.
#include <functional>
#include <vector>

#include "fs_fixture.h"

namespace tarnwick::test {
namespace {

// Basic resolution 100: an area of 2000 x 3000 pixels is 20 x 30 inches.
IdentityFields SettingsIdentity() {
    // The three areas differ in width and height, so a clipped window shows which of them was
    // used: 900 pixels fit the main area and the ADF but are cut to 800 on the TPU.
    IdentityFields identity;
    identity.basicResolution = 100;
    identity.main = {2000, 3000};
    identity.adf = {1500, 2500};
    identity.tpu = {800, 1000};
    return identity;
}

// The engine is not opened here. Each test calls OpenWith itself, because the identity and the
// opening status are part of what some tests vary.
class FsSettingsTest : public FsEngineTest {
protected:
    void SetUp() override {
        FsEngineTest::SetUp();
        // The three curves differ from each other at every index, so a curve sent under the wrong
        // colour letter cannot go unnoticed.
        for (int i = 0; i < 256; ++i) {
            record_.toneR[i] = static_cast<std::uint8_t>(i);
            record_.toneG[i] = static_cast<std::uint8_t>(255 - i);
            record_.toneB[i] = static_cast<std::uint8_t>(i ^ 0x5A);
        }
        // Nine different values, 0x10 to 0x18, make a matrix sent in the wrong order visible.
        for (int i = 0; i < 9; ++i) record_.colourMatrix[i] = static_cast<std::uint8_t>(0x10 + i);
    }

    // Prepares the page, lets its settings be accepted and stops at the scan start (the
    // scanner does not answer FS 'G' and then not FS 'F' either). Returns what was sent.
    Bytes SendSettings(int escExchanges, std::uint32_t layout = TARNWICK_LAYOUT_TOP_DOWN_RGB) {
        Prepare(layout);
        // The reset separates the page's preparation from its settings: Written() then starts with
        // the first settings byte. It has to come before the replies are queued.
        ScriptReset();
        // escExchanges must equal the number of tone curves and matrices the page sends, because
        // the replies are queued in advance for exactly that many.
        AcceptSettings(escExchanges);
        std::vector<std::uint8_t> out;
        Acquire(out, 1u << 20, TARNWICK_ACQUIRE_LARGE_BUFFER);
        // Failure is the expected end here. The settings have all gone out by then, and the
        // unanswered FS 'F' is what sets the last error.
        EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
        EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_STATUS_REQUEST);
        // An empty queue proves that the engine took every acknowledgement, so the count passed in
        // was not too high.
        EXPECT_EQ(ScriptPendingReply(), 0u);
        return Written();
    }

    // After the block is accepted the engine sends FS 'G', gets no answer and asks for the status
    // with FS 'F'. Both commands therefore end each successful settings sequence.
    Bytes Tail(const ParamBlock& block) const { return Concat({Fs('W'), block.Encode(), Fs('G'), Fs('F')}); }
};

// setUp fills in the record and escSent builds the expected ESC bytes from that same record.
// escExchanges has to agree with escSent: one for each curve and one for the matrix.
struct PageCase {
    const char* name;
    std::function<void(ScannerRecord&)> setUp;
    std::uint32_t layout;
    int escExchanges;
    std::function<Bytes(const ScannerRecord&)> escSent;  // the ESC exchanges before FS 'W'
    ParamBlock block;
};

// For pages that download neither curves nor a matrix, where FS 'W' is the first command.
Bytes NoEsc(const ScannerRecord&) { return {}; }

class FsPageSettingsTest : public FsSettingsTest, public ::testing::WithParamInterface<PageCase> {};

TEST_P(FsPageSettingsTest, SendsTheSettingsOfARepresentativePage) {
    const PageCase& c = GetParam();
    OpenWith(SettingsIdentity());
    c.setUp(record_);
    const Bytes sent = SendSettings(c.escExchanges, c.layout);
    // The whole stream is compared, so an extra, missing or reordered command fails the test just
    // as a wrong block byte does.
    EXPECT_EQ(sent, Concat({c.escSent(record_), Tail(c.block)}));
}

// Across the pages, dpi is the resolution times the zoom percentage, and linesPerBlock is 65280
// divided by the bytes of a line, rounded down and limited to 255. Without tone curves the gamma
// byte is 0x02; with them it is the low byte of gammaForTables.
INSTANTIATE_TEST_SUITE_P(
    Pages, FsPageSettingsTest,
    ::testing::Values(
        PageCase{.name = "Grey",
                 .setUp =
                     [](ScannerRecord& r) {
                         r.pixelType = TARNWICK_PIXEL_GRAY8;
                         r.resolution = 300;
                         r.zoomPercent = 100;
                         r.imageWidth = 5100;
                         r.imageHeight = 40;
                         // Offsets are given at the basic resolution of 100 and sent at the scan
                         // resolution: 10 becomes 30 and 20 becomes 60 at 300 dpi.
                         r.areaLeft = 10;
                         r.areaTop = 20;
                         r.gammaX100 = 220;
                         r.brightness = 1000;
                         // This becomes 0xFF, which is -1 as a signed byte, while the brightness
                         // of 1000 becomes 3.
                         r.sharpness = -999;
                         // Only the low byte is sent, 0x34. The threshold below is cut in the same
                         // way, from 0x0123 to 0x23.
                         r.commandGByte = 0x1234;
                         r.halftoneIndex = 4;
                         r.threshold = 0x0123;
                     },
                 .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB,
                 .escExchanges = 0,
                 .escSent = NoEsc,
                 // A 5100-pixel grey line takes 5104 bytes of the 65280-byte block: 12 lines.
                 .block = {.dpi = 300, .left = 30, .top = 60, .width = 5100, .height = 40,
                           .colourCode = 0x00, .depth = 8, .option = 0, .commandG = 0x34, .linesPerBlock = 12,
                           .gamma = 0x02, .brightness = 3, .correction = 0, .halftone = 0x80, .threshold = 0x23,
                           .halftoneMode = 0, .sharpness = 0xFF, .mirror = 0, .film = 0}},
        PageCase{.name = "ColourWithToneCurvesAndMatrix",
                 .setUp =
                     [](ScannerRecord& r) {
                         r.pixelType = TARNWICK_PIXEL_RGB24;
                         r.resolution = 100;
                         // 100 dpi at 200 percent is scanned at 200 dpi.
                         r.zoomPercent = 200;
                         r.imageWidth = 100;
                         r.imageHeight = 10;
                         // A colour page sends three curves. With the matrix that makes four ESC
                         // exchanges.
                         r.downloadTone = 1;
                         r.gammaForTables = 0x0105;
                         r.downloadMatrix = 1;
                         // Would be visible in the block if it were sent, but downloaded tone
                         // curves suppress the brightness byte and it stays 0.
                         r.brightness = 999;
                         r.halftoneThreeFlag = 1;
                         r.commandSFlag = 1;
                         // Here -1 means that no threshold is written and the byte stays 0. The
                         // bilevel page further down turns the same value into 110.
                         r.threshold = -1;
                         r.mirror = 1;
                     },
                 .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB,
                 .escExchanges = 4,
                 .escSent =
                     [](const ScannerRecord& r) {
                         // The order is fixed: red, green and blue curves first, then the matrix
                         // command with its nine bytes.
                         return Concat({ToneCurve('R', r.toneR), ToneCurve('G', r.toneG), ToneCurve('B', r.toneB),
                                        Esc('m'), Bytes(r.colourMatrix, r.colourMatrix + 9)});
                     },
                 // 104 x 3 bytes a line: 209 lines; no brightness with tone curves.
                 .block = {.dpi = 200, .left = 0, .top = 0, .width = 100, .height = 10,
                           .colourCode = 0x13, .depth = 8, .option = 0, .commandG = 0, .linesPerBlock = 209,
                           .gamma = 0x05, .brightness = 0, .correction = 1, .halftone = 3, .threshold = 0,
                           .halftoneMode = 2, .sharpness = 0, .mirror = 1, .film = 0}},
        PageCase{.name = "ColourDeliveredInTheOtherOrder",
                 .setUp =
                     [](ScannerRecord& r) {
                         r.pixelType = TARNWICK_PIXEL_RGB24;
                         r.resolution = 100;
                         r.zoomPercent = 100;
                         // 16 pixels of three bytes make 48 bytes a line. 1360 such lines would
                         // fit in the block, so the limit of 255 applies. The layout alone changes
                         // the colour code from 0x13 to 0x23.
                         r.imageWidth = 16;
                         r.imageHeight = 1;
                     },
                 .layout = TARNWICK_LAYOUT_BOTTOM_UP,
                 .escExchanges = 0,
                 .escSent = NoEsc,
                 .block = {.dpi = 100, .left = 0, .top = 0, .width = 16, .height = 1,
                           .colourCode = 0x23, .depth = 8, .option = 0, .commandG = 0, .linesPerBlock = 255,
                           .gamma = 0x02, .brightness = 0, .correction = 0, .halftone = 0x01, .threshold = 0,
                           .halftoneMode = 0, .sharpness = 0, .mirror = 0, .film = 0}},
        PageCase{.name = "SingleChannelWithM",
                 .setUp =
                     [](ScannerRecord& r) {
                         r.pixelType = TARNWICK_PIXEL_GRAY8;
                         r.resolution = 100;
                         r.zoomPercent = 100;
                         r.imageWidth = 200;
                         r.imageHeight = 5;
                         // In single-channel mode the channel number goes into the upper half of
                         // the colour code: channel 2 gives 0x20.
                         r.dropoutMode = 1;
                         r.dropoutChannel = 2;
                         // Only one curve is sent in this mode, under the letter M and taken from
                         // toneR, so there is a single ESC exchange.
                         r.downloadTone = 1;
                         r.downloadMatrix = 1;  // no matrix in single-channel mode
                         r.gammaForTables = 3;
                         r.halftoneIndex = 12;  // past the table: row 0
                         r.threshold = -1;
                     },
                 .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB,
                 .escExchanges = 1,
                 .escSent = [](const ScannerRecord& r) { return ToneCurve('M', r.toneR); },
                 .block = {.dpi = 100, .left = 0, .top = 0, .width = 200, .height = 5,
                           .colourCode = 0x20, .depth = 8, .option = 0, .commandG = 0, .linesPerBlock = 255,
                           .gamma = 0x03, .brightness = 0, .correction = 0, .halftone = 0x01, .threshold = 0,
                           .halftoneMode = 0, .sharpness = 0, .mirror = 0, .film = 0}},
        PageCase{.name = "ThresholdFromThe110Rule",
                 .setUp =
                     [](ScannerRecord& r) {
                         r.pixelType = TARNWICK_PIXEL_BILEVEL;
                         r.resolution = 100;
                         r.zoomPercent = 100;
                         // Bilevel widths are rounded up to a multiple of 16, so 101 becomes 112.
                         r.imageWidth = 101;
                         r.imageHeight = 7;
                         r.threshold = -1;
                         // Has no effect because no tone curves are downloaded; the gamma byte
                         // stays 0x02.
                         r.gammaForTables = 4;
                         r.commandSFlag = 1;
                         r.halftoneIndex = 9;
                         r.dropoutChannel = 3;  // ignored outside single-channel mode
                     },
                 .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB,
                 .escExchanges = 0,
                 .escSent = NoEsc,
                 // 112 pixels of one bit: 14 bytes, 16 with the block rounding; 255 lines at most.
                 .block = {.dpi = 100, .left = 0, .top = 0, .width = 112, .height = 7,
                           .colourCode = 0x00, .depth = 1, .option = 0, .commandG = 0, .linesPerBlock = 255,
                           .gamma = 0x02, .brightness = 0, .correction = 0, .halftone = 0x00, .threshold = 110,
                           .halftoneMode = 1, .sharpness = 0, .mirror = 0, .film = 0}},
        PageCase{.name = "DeepGreyAsksFor12Bits",
                 .setUp =
                     [](ScannerRecord& r) {
                         r.pixelType = TARNWICK_PIXEL_GRAY16;
                         r.reduceDepth = 1;
                         r.resolution = 100;
                         r.zoomPercent = 100;
                         // Samples of 16 bits also round the width up to a multiple of 16, giving
                         // 112. Each sample takes two bytes on the wire although the depth asked
                         // for is 12.
                         r.imageWidth = 100;
                         r.imageHeight = 3;
                         r.threshold = 0x00FF;
                     },
                 .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB,
                 .escExchanges = 0,
                 .escSent = NoEsc,
                 // 112 samples of two bytes on the wire: 224 bytes a line, 291 would fit.
                 .block = {.dpi = 100, .left = 0, .top = 0, .width = 112, .height = 3,
                           .colourCode = 0x00, .depth = 12, .option = 0, .commandG = 0, .linesPerBlock = 255,
                           .gamma = 0x02, .brightness = 0, .correction = 0, .halftone = 0x01, .threshold = 0xFF,
                           .halftoneMode = 0, .sharpness = 0, .mirror = 0, .film = 0}},
        PageCase{.name = "DeepColourAsksFor12Bits",
                 .setUp =
                     [](ScannerRecord& r) {
                         r.pixelType = TARNWICK_PIXEL_RGB48;
                         r.resolution = 100;
                         r.zoomPercent = 100;
                         // The next multiple of 16 is 1008, and 65280 / 6048 is 10.8, so ten whole
                         // lines fit.
                         r.imageWidth = 1000;
                         r.imageHeight = 3;
                     },
                 .layout = TARNWICK_LAYOUT_TOP_DOWN_RGB,
                 .escExchanges = 0,
                 .escSent = NoEsc,
                 // 1008 pixels of six bytes: 6048 bytes a line, 10 lines.
                 .block = {.dpi = 100, .left = 0, .top = 0, .width = 1008, .height = 3,
                           .colourCode = 0x13, .depth = 12, .option = 0, .commandG = 0, .linesPerBlock = 10,
                           .gamma = 0x02, .brightness = 0, .correction = 0, .halftone = 0x01, .threshold = 0,
                           .halftoneMode = 0, .sharpness = 0, .mirror = 0, .film = 0}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FsSettingsTest, WindowOriginIsWrittenBackToTheRecord) {
    OpenWith(SettingsIdentity());
    record_.pixelType = TARNWICK_PIXEL_GRAY8;
    record_.resolution = 300;
    record_.zoomPercent = 50;  // 150 dpi
    // The 50 rounds to the nearest pixel. Without it 151.5 would be cut to 151, and the top offset
    // of 49.5 to 49.
    record_.areaLeft = 101;    // (101 x 150 + 50) / 100 = 152
    record_.areaTop = 33;      // 50
    record_.imageWidth = 10;
    record_.imageHeight = 10;
    // A value that neither result can have, so both fields must really have been overwritten.
    record_.imageLeft = record_.imageTop = 0xDEAD;
    SendSettings(0);
    const Bytes block = SentParamBlock();
    // The size is asserted before any byte is read, because a refused page gives an empty block
    // and indexing it would run past the end.
    ASSERT_EQ(block.size(), 64u);
    EXPECT_EQ(block[0], 150);
    EXPECT_EQ(block[8], 152);
    EXPECT_EQ(block[12], 50);
    // The unary plus hands the macro a copy of the value, so that no reference is bound to the
    // record's field.
    EXPECT_EQ(+record_.imageLeft, 152u);
    EXPECT_EQ(+record_.imageTop, 50u);
}

// Bytes 30, 31 and 33 keep the last page's value when the rules leave them alone.
TEST_F(FsSettingsTest, BlockBytesKeepTheirValueBetweenPages) {
    OpenWith(SettingsIdentity());
    record_.pixelType = TARNWICK_PIXEL_GRAY8;
    record_.resolution = 100;
    record_.zoomPercent = 100;
    record_.imageWidth = 64;
    record_.imageHeight = 4;
    record_.brightness = -1000;  // -3
    record_.threshold = 0x40;
    record_.downloadMatrix = 1;
    // The matrix is the one ESC exchange of this page, and it also sets byte 31, the colour
    // correction, to 1.
    SendSettings(1);
    Bytes first = SentParamBlock();
    ASSERT_EQ(first.size(), 64u);
    EXPECT_EQ(first[30], 0xFD);
    EXPECT_EQ(first[31], 1);
    EXPECT_EQ(first[33], 0x40);

    record_.downloadTone = 1;  // brightness is not written
    record_.gammaForTables = 0x22;
    record_.threshold = -1;    // and no 110 rule either
    record_.dropoutMode = 1;   // colour correction untouched
    // Channel 1 in single-channel mode gives the colour code 0x10 expected in byte 24.
    record_.dropoutChannel = 1;
    // Again one exchange, but a different one: the M curve. The matrix flag is still set and is
    // ignored in this mode.
    SendSettings(1);
    const Bytes second = SentParamBlock();
    ASSERT_EQ(second.size(), 64u);
    // Starting from the first block means that every byte not changed below must be identical,
    // including 30, 31 and 33, which the second page's settings would not produce on their own.
    Bytes expected = first;
    expected[24] = 0x10;
    expected[29] = 0x22;
    EXPECT_EQ(second, expected);
}

// top and height describe the requested window, and scanned is the number of lines left after
// clipping.
struct HeightCase {
    const char* name;
    std::uint32_t top;  // lines at 100 dpi; the area is 3000 lines high
    std::uint32_t height;
    std::uint32_t scanned;  // 0: refused, no parameter block
};

class FsHeightTest : public FsSettingsTest, public ::testing::WithParamInterface<HeightCase> {};

TEST_P(FsHeightTest, HeightIsClippedToTheAreaAndAWindowBelowItIsRefused) {
    const HeightCase& c = GetParam();
    OpenWith(SettingsIdentity());
    record_.pixelType = TARNWICK_PIXEL_GRAY8;
    record_.resolution = 100;
    record_.zoomPercent = 100;
    record_.imageWidth = 16;
    record_.imageHeight = c.height;
    record_.areaTop = c.top;
    Prepare();
    // SendSettings cannot be used here: a refused window never reads the queued replies and ends
    // with another error than the one checked there.
    ScriptReset();
    AcceptSettings();
    std::vector<std::uint8_t> out;
    // 16 bytes hold exactly one line of this 16-pixel grey page.
    Acquire(out, 16, TARNWICK_ACQUIRE_LARGE_BUFFER);
    // Every row fails, either because the window is refused or because the accepted scan start
    // gets no answer. Only the block and the last error tell the two apart.
    EXPECT_EQ(info_.status, TARNWICK_ACQUIRE_FAILED);
    const Bytes block = SentParamBlock();
    if (c.scanned == 0) {
        EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_DEVICE);
        EXPECT_TRUE(block.empty());
    } else {
        ASSERT_EQ(block.size(), 64u);
        // The height is stored low byte first. The shift binds tighter than the or, so no
        // parentheses are needed.
        EXPECT_EQ(block[20] | block[21] << 8, static_cast<int>(c.scanned));
    }
}

INSTANTIATE_TEST_SUITE_P(
    Windows, FsHeightTest,
    ::testing::Values(HeightCase{.name = "Inside", .top = 100, .height = 50, .scanned = 50},
                      HeightCase{.name = "ReachingTheBottom", .top = 2950, .height = 50, .scanned = 50},
                      HeightCase{.name = "PastTheBottom", .top = 2990, .height = 50, .scanned = 10},
                      HeightCase{.name = "StartingAtTheBottom", .top = 3000, .height = 50, .scanned = 0},
                      HeightCase{.name = "StartingBelow", .top = 4000, .height = 50, .scanned = 0},
                      HeightCase{.name = "NoLinesAtAll", .top = 0, .height = 0, .scanned = 0}),
    [](const auto& info) { return std::string(info.param.name); });

// A buffer of one delivered line sizes the block buffer; it must hold one line of the window
// as the alignment widens it.
struct LineBufferCase {
    // lineBytes is the line delivered to the caller and scanned the width in pixels asked of the
    // scanner. They are rounded by different rules, so a scanned line can be longer than a
    // delivered one.
    const char* name;
    std::uint32_t pixelType;
    std::uint32_t width;
    std::uint32_t lineBytes;
    std::uint32_t scanned;
};

class FsLineBufferTest : public FsSettingsTest, public ::testing::WithParamInterface<LineBufferCase> {};

TEST_P(FsLineBufferTest, OneLineBufferHoldsTheWidestAlignedLine) {
    const LineBufferCase& c = GetParam();
    OpenWith(SettingsIdentity());
    record_.pixelType = c.pixelType;
    record_.resolution = 100;
    record_.zoomPercent = 100;
    record_.imageWidth = c.width;
    record_.imageHeight = 1;
    Prepare();
    // The buffer size used below rests on this value, so a mismatch ends the test here.
    ASSERT_EQ(info_.bytesPerLine, c.lineBytes);
    ScriptReset();
    AcceptSettings();
    std::vector<std::uint8_t> out;
    // Without the large-buffer flag and with room for a single delivered line, the block is as
    // small as it can get.
    Acquire(out, c.lineBytes, 0);
    const Bytes block = SentParamBlock();
    // The last error is printed because an empty block means that the engine gave up before FS
    // 'W'.
    ASSERT_EQ(block.size(), 64u) << "error " << engine_->GetScanError();
    EXPECT_EQ(block[16] | block[17] << 8, static_cast<int>(c.scanned));
    // Exactly one line per block: the buffer must not round down to none.
    EXPECT_EQ(block[28], 1);
}

// Deep grey is the tight case: 100 samples are delivered as 200 bytes, but 112 samples are
// scanned, which is 224 bytes. For bilevel, 129 pixels are scanned as 144, or 18 bytes, within the
// 20 delivered. Grey only rounds 101 up to 102.
INSTANTIATE_TEST_SUITE_P(
    Formats, FsLineBufferTest,
    ::testing::Values(
        LineBufferCase{.name = "Bilevel", .pixelType = TARNWICK_PIXEL_BILEVEL, .width = 129, .lineBytes = 20,
                       .scanned = 144},
        LineBufferCase{.name = "DeepGrey", .pixelType = TARNWICK_PIXEL_GRAY16, .width = 100, .lineBytes = 200,
                       .scanned = 112},
        LineBufferCase{.name = "Grey", .pixelType = TARNWICK_PIXEL_GRAY8, .width = 101, .lineBytes = 104,
                       .scanned = 102}),
    [](const auto& info) { return std::string(info.param.name); });

// The status bytes say which unit is present, through bit 0x80, and capabilities is the identity's
// ADF capability byte.
struct OptionCase {
    const char* name;
    std::uint8_t adfStatus;
    std::uint8_t tpuStatus;
    std::uint8_t capabilities;
    std::uint8_t areaSelect;
    std::uint8_t option;  // byte 26
    std::uint8_t film;    // byte 37
    std::uint32_t width;  // byte 16, the requested 900 pixels clipped to the area
};

class FsOptionSettingsTest : public FsSettingsTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(FsOptionSettingsTest, OptionControlFilmAndTheSelectedArea) {
    const OptionCase& c = GetParam();
    IdentityFields identity = SettingsIdentity();
    identity.adfCapabilities = c.capabilities;
    // The units are detected from the status reply given at opening, so the status bytes have to
    // be passed here and not queued later.
    OpenWith(identity, StatusBytes(0, c.adfStatus, c.tpuStatus));
    record_.pixelType = TARNWICK_PIXEL_GRAY8;
    record_.resolution = 100;
    record_.zoomPercent = 100;
    record_.imageWidth = 900;
    record_.imageHeight = 5;
    record_.areaSelect = c.areaSelect;
    // Any non-zero value would do: it is sent when the option area is selected, and 0 is sent for
    // the main area.
    record_.filmByte = 0x33;
    SendSettings(0);
    const Bytes block = SentParamBlock();
    ASSERT_EQ(block.size(), 64u);
    EXPECT_EQ(block[26], c.option);
    EXPECT_EQ(block[37], c.film);
    EXPECT_EQ(block[16] | block[17] << 8, static_cast<int>(c.width));
}

// With areaSelect 2, an ADF with capability 0x20 receives the 2 itself, while an ADF without it
// and the TPU receive 1. With areaSelect 0 the present ADF is ignored. A selection of 200 still
// scans the option area, as the width shows: 900 is clipped to the TPU's 800.
INSTANTIATE_TEST_SUITE_P(
    Units, FsOptionSettingsTest,
    ::testing::Values(
        OptionCase{.name = "MainArea", .adfStatus = 0x80, .tpuStatus = 0x00, .capabilities = 0x20, .areaSelect = 0,
                   .option = 0, .film = 0, .width = 900},
        OptionCase{.name = "TpuKnowsOnlyOn", .adfStatus = 0x00, .tpuStatus = 0x80, .capabilities = 0x00,
                   .areaSelect = 2, .option = 1, .film = 0x33, .width = 800},
        OptionCase{.name = "AdfWithoutCapability", .adfStatus = 0x80, .tpuStatus = 0x00, .capabilities = 0x00,
                   .areaSelect = 2, .option = 1, .film = 0x33, .width = 900},
        OptionCase{.name = "AdfWithCapabilityPassesTheValue", .adfStatus = 0x80, .tpuStatus = 0x00,
                   .capabilities = 0x20, .areaSelect = 2, .option = 2, .film = 0x33, .width = 900},
        OptionCase{.name = "SelectionAbove2ScansTheOptionArea", .adfStatus = 0x00, .tpuStatus = 0x80,
                   .capabilities = 0x00, .areaSelect = 200, .option = 1, .film = 0x33, .width = 800}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::test
