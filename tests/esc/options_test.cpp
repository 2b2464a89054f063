// The option unit, its status, manual focus, paper sizes and the error code.
#include "esc_scanner.h"

namespace tarnwick::test {
namespace {

// 0x80 alone stands for a unit that is fitted but not active. The status replies further down add
// 0x40 (0xC0) for an active one.
const ExtStatus kAdf{.adf = 0x80, .adfWidth = 10200, .adfHeight = 14040};
const ExtStatus kTpu{.tpu = 0x80, .tpuWidth = 4800, .tpuHeight = 6000};

// The unit's status goes into the setup, so it is in place before the scanner is opened and not
// just in a later reply. Both model names used in this file are 16 characters long, this one by
// means of its trailing space.
ScannerSetup WithUnit(ExtStatus ext, std::string model = "SCANNER GT-9700 ") {
    ScannerSetup s;
    s.ext = ext;
    s.model = std::move(model);
    return s;
}

// ---- EnableOption --------------------------------------------------------------------------

struct EnableCase {
    std::string name;
    std::uint32_t optionKind;
    std::uint32_t value;
    // For TARNWICK_OPTION_TPU a non-zero value is reduced to 1, so 2 goes out as 1. The other two
    // kinds tested send the low byte of the value: 2 stays 2 and 0x1FF becomes 0xFF.
    std::uint8_t sent;
    // Answer to the parameter byte. ESC 'e' itself is acknowledged in every case, so the refused
    // case fails after both parts have gone out.
    std::uint8_t answer;
    int result;
};

class EnableOptionTest : public EscEngineTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(EnableOptionTest, EnableOptionSendsTheValueAndReportsTheAcknowledgement) {
    const EnableCase& c = GetParam();
    OpenScanner();
    // Set after OpenScanner, so that the case's kind is in force whatever opening the scanner left
    // in the record.
    record_.optionKind = c.optionKind;
    Queue({kAckByte, c.answer});
    EXPECT_EQ(engine_->EnableOption(c.value), c.result);
    EXPECT_EQ(Written(), Concat({Esc('e'), Bytes{c.sent}}));
}

INSTANTIATE_TEST_SUITE_P(
    Values, EnableOptionTest,
    ::testing::Values(
        EnableCase{.name = "TpuOn", .optionKind = TARNWICK_OPTION_TPU, .value = 2, .sent = 1, .answer = kAckByte,
                   .result = 1},
        EnableCase{.name = "TpuOff", .optionKind = TARNWICK_OPTION_TPU, .value = 0, .sent = 0, .answer = kAckByte,
                   .result = 1},
        EnableCase{.name = "AdfPassesTheValue", .optionKind = TARNWICK_OPTION_ADF, .value = 2, .sent = 2,
                   .answer = kAckByte, .result = 1},
        EnableCase{.name = "NoUnitSendsTheLowByte", .optionKind = TARNWICK_OPTION_NONE, .value = 0x1FF, .sent = 0xFF,
                   .answer = kAckByte, .result = 1},
        EnableCase{.name = "Refused", .optionKind = TARNWICK_OPTION_ADF, .value = 1, .sent = 1, .answer = kNakByte,
                   .result = 0}),
    [](const auto& info) { return info.param.name; });

// ---- GetOptionStatus -------------------------------------------------------------------------

struct StatusCase {
    std::string name;
    // 0 looks at the ADF byte, 1 at the TPU byte and 2 at the scanner itself. With 3 no error is
    // reported, even with the fatal bit set in both the header and the main status.
    std::uint32_t which;
    // The whole reply, the four header bytes first. A case with fewer than five bytes must expect
    // the status request error, because the test reads reply[4] for every other result.
    Bytes reply;
    int result;
    // Bytes still queued after the call. A reply that is too long is given up after its header,
    // which leaves its 77 data bytes unread.
    std::uint32_t unread = 0;
};

Bytes Status(ExtStatus s) { return ExtStatusReply(s); }

class OptionStatusTest : public EscEngineTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(OptionStatusTest, ReportsTheUnitsErrorOrTheFatalBit) {
    const StatusCase& c = GetParam();
    // The ADF is the fitted unit in the TPU cases too: the selector and the reply decide the
    // result there, not the unit found on opening.
    OpenScanner(WithUnit(kAdf));
    Queue(c.reply);
    // A marker that differs from the main status in every reply, so a failed request can be seen
    // to leave the caller's byte alone.
    std::uint8_t mainStatus = 0xEE;
    EXPECT_EQ(engine_->GetOptionStatus(&mainStatus, c.which), c.result);
    EXPECT_EQ(Written(), Esc('f'));
    EXPECT_EQ(ScriptPendingReply(), c.unread);
    if (c.result != TARNWICK_ERROR_STATUS_REQUEST) {
        EXPECT_EQ(mainStatus, c.reply[4]);
    } else {
        EXPECT_EQ(mainStatus, 0xEE);
    }
}

// An active unit is judged by its own bits: 0xC6 holds both 0x02 and 0x04, and 0x02 is reported.
// 0xC0 is fine even while the main status has the fatal bit 0x80. Without 0x40, as in 0x8E, the
// error bits are ignored and the fatal bit of the header or of the main status decides. The last
// two cases mark the limit of the buffer: 76 data bytes fit, 80 with the header, and 77 do not.
INSTANTIATE_TEST_SUITE_P(
    Replies, OptionStatusTest,
    ::testing::Values(
        StatusCase{"AdfBit1WinsOverBit2", 0, Status({.adf = 0xC6}), TARNWICK_ERROR_OPTION_DETAIL_02},
        StatusCase{"AdfBit2", 0, Status({.adf = 0xC4}), TARNWICK_ERROR_OPTION_DETAIL_04},
        StatusCase{"AdfBit3", 0, Status({.adf = 0xC8}), TARNWICK_ERROR_OPTION_DETAIL_08},
        StatusCase{"AdfFine", 0, Status({.main = 0x80, .adf = 0xC0}), TARNWICK_ERROR_NONE},
        StatusCase{"AdfInactiveFallsToTheFatalCheck", 0, Status({.main = 0x80, .adf = 0x8E}), TARNWICK_ERROR_DEVICE},
        StatusCase{"AdfInactiveWithoutFatal", 0, Status({.adf = 0x8E}), TARNWICK_ERROR_NONE},
        StatusCase{"FatalBitOfTheHeader", 0, Status({.header = 0x80, .adf = 0x0E}), TARNWICK_ERROR_DEVICE},
        StatusCase{"TpuBit1", 1, Status({.tpu = 0xC2}), TARNWICK_ERROR_OPTION_DETAIL_02},
        StatusCase{"TpuFine", 1, Status({.main = 0x80, .tpu = 0xC0}), TARNWICK_ERROR_NONE},
        StatusCase{"TpuInactiveFallsToTheFatalCheck", 1, Status({.main = 0x80, .tpu = 0x82}), TARNWICK_ERROR_DEVICE},
        StatusCase{"ScannerFatal", 2, Status({.main = 0x80, .adf = 0xC2}), TARNWICK_ERROR_DEVICE},
        StatusCase{"ScannerFine", 2, Status({.adf = 0xC2, .tpu = 0xC2}), TARNWICK_ERROR_NONE},
        StatusCase{"OtherSelectorIsFine", 3, Status({.header = 0x80, .main = 0x80}), TARNWICK_ERROR_NONE},
        StatusCase{"NoStx", 2, Bytes{0x15, 0, 0, 0}, 7},
        StatusCase{"ReplyFillingTheBuffer", 2, ReplyBytes(0x80, Bytes(76, 0)), TARNWICK_ERROR_DEVICE},
        StatusCase{"ReplyLongerThanTheBuffer", 2, ReplyBytes(0x80, Bytes(77, 0)), TARNWICK_ERROR_STATUS_REQUEST, 77}),
    [](const auto& info) { return info.param.name; });

TEST_F(EscEngineTest, OptionStatusClearsTheErrorCode) {
    OpenScanner();
    engine_->AbortScan();
    // Makes sure that there is an error to clear; without it the last check could pass on a code
    // that was zero all along.
    ASSERT_EQ(Error(), TARNWICK_ERROR_FETCH_LINE);
    Queue(Status({}));
    // A null pointer is accepted for the main status when the caller wants just the result.
    EXPECT_EQ(engine_->GetOptionStatus(nullptr, 0), 0);
    EXPECT_EQ(Error(), TARNWICK_ERROR_NONE);
}

TEST_F(EscEngineTest, LevelOneAnswersWithoutAnyExchange) {
    ScannerSetup scannerSetup;
    scannerSetup.digit = '3';
    scannerSetup.ext = {};
    OpenScanner(scannerSetup);
    std::uint8_t mainStatus = 0xEE;
    EXPECT_EQ(engine_->GetOptionStatus(&mainStatus, 2), 0);
    // The byte is set to 0 here, unlike after a failed request, which leaves it as it was.
    EXPECT_EQ(mainStatus, 0);
    std::uint32_t width = 0, height = 0;
    EXPECT_EQ(engine_->GetScanPaperSize(2, &width, &height), 0);
    EXPECT_EQ(width, 10200u);
    EXPECT_EQ(height, 14040u);
    // Written() holds nothing from the opening of the scanner, so an empty result means that
    // neither query sent a byte.
    EXPECT_TRUE(Written().empty());
}

// ---- manual focus ----------------------------------------------------------------------------

struct FocusCase {
    std::int32_t position;
    // The low byte of position + 64: 200 gives 264, which is sent as 8.
    std::uint8_t sent;
    // The byte sent, taken as unsigned, minus 64: 128 gives 64, and the wrapped 8 gives -56. 0xFF
    // is the exception: it yields -100 although the scanner acknowledged it, as for -65 and 191.
    int result;
};

class ManualFocusTest : public EscEngineTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(ManualFocusTest, ManualFocusSendsThePositionPlus64) {
    const FocusCase& c = GetParam();
    OpenScanner();
    Queue(Acks(2));
    EXPECT_EQ(engine_->SetFocus(0, c.position), c.result);
    EXPECT_EQ(Written(), Concat({Esc('p'), Bytes{c.sent}}));
}

INSTANTIATE_TEST_SUITE_P(Positions, ManualFocusTest,
                         ::testing::Values(FocusCase{.position = 10, .sent = 74, .result = 10},
                                           FocusCase{.position = -64, .sent = 0, .result = -64},
                                           FocusCase{.position = 63, .sent = 127, .result = 63},
                                           FocusCase{.position = 64, .sent = 128, .result = 64},
                                           FocusCase{.position = -65, .sent = 0xFF, .result = -100},
                                           FocusCase{.position = 191, .sent = 0xFF, .result = -100},
                                           FocusCase{.position = 200, .sent = 8, .result = -56}),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so -65 becomes Minus65.
                             const std::int32_t p = info.param.position;
                             return (p < 0 ? "Minus" : "") + std::to_string(p < 0 ? -p : p);
                         });

TEST_F(EscEngineTest, ManualFocusTheScannerRefusesFails) {
    OpenScanner();
    Queue({kNakByte});
    // -100 cannot be mistaken for a position, since the bytes 0 to 254 give results from -64 to
    // 190.
    EXPECT_EQ(engine_->SetFocus(0, 3), -100);
}

TEST_F(EscEngineTest, FocusBelowLevel8ReturnsThePositionAndSendsNothing) {
    ScannerSetup scannerSetup;
    scannerSetup.digit = '7';
    OpenScanner(scannerSetup);
    EXPECT_EQ(engine_->SetFocus(0, 10), 10);
    // The position comes back without passing through a byte; the level 8 conversion would turn
    // -70 into 250 and then into 186.
    EXPECT_EQ(engine_->SetFocus(1, -70), -70);
    EXPECT_TRUE(Written().empty());
}

// ---- paper sizes -----------------------------------------------------------------------------

struct PaperCase {
    std::string name;
    ScannerSetup scanner;
    std::uint32_t which;
    Bytes reply;
    int result;
    // Width and height as the caller sees them. A failed request must leave kUntouched, the values
    // the test stores beforehand.
    std::pair<std::uint32_t, std::uint32_t> size;
    std::pair<std::uint32_t, std::uint32_t> optionArea;  // areaTable entry 1 afterwards
};

const Bytes kSheetAndFilm = ExtStatusReply(
    {.adf = 0xC0, .adfWidth = 5000, .adfHeight = 7000, .tpu = 0xC0, .tpuWidth = 3000, .tpuHeight = 4000});
// The ADF still reports 5000 x 7000 but lacks 0x40, so a result of 3000 x 4000 shows that the
// active bit counts and not the presence of a size.
const Bytes kFilmOnly = ExtStatusReply({.adf = 0x80, .adfWidth = 5000, .adfHeight = 7000, .tpu = 0xC0,
                                        .tpuWidth = 3000, .tpuHeight = 4000});
const std::pair<std::uint32_t, std::uint32_t> kAdfArea{10200, 14040};
// Has to match the starting values of width and height in the test below.
const std::pair<std::uint32_t, std::uint32_t> kUntouched{0xEEEE, 0xEEEE};

class PaperSizeTest : public EscEngineTest, public ::testing::WithParamInterface<PaperCase> {};

TEST_P(PaperSizeTest, ReportsTheDetectedOrTheLargestArea) {
    const PaperCase& c = GetParam();
    OpenScanner(c.scanner);
    Queue(c.reply);
    std::uint32_t width = 0xEEEE, height = 0xEEEE;
    EXPECT_EQ(engine_->GetScanPaperSize(c.which, &width, &height), c.result);
    EXPECT_EQ(std::make_pair(width, height), c.size);
    EXPECT_EQ(EscEngineInspector::Area(*engine_, 1), c.optionArea);
    // Entries 1 and 2 are kept equal, so one expected area serves both.
    EXPECT_EQ(EscEngineInspector::Area(*engine_, 2), c.optionArea);
    EXPECT_EQ(Written(), Esc('f'));
}

// Selector 0 takes an active ADF sheet, else an active film, else the option area. The sheet alone
// is also stored as the option area; a film leaves that at 10200 x 14040. The TQ-5800X doubles the
// sheet, 5000 x 7000 to 10000 x 14000. This query takes 146 data bytes, 150 with the header, more
// than GetOptionStatus does. The longer reply is filled with 0xC0, so a parsed one would not pass
// as untouched.
INSTANTIATE_TEST_SUITE_P(
    Sources, PaperSizeTest,
    ::testing::Values(
        PaperCase{"AdfSheetAlsoLimitsLaterWindows", WithUnit(kAdf), 0, kSheetAndFilm, 0, {5000, 7000}, {5000, 7000}},
        PaperCase{"DoubledModelsDoubleTheSheet", WithUnit(kAdf, "SCANNER TQ-5800X"), 0, kSheetAndFilm, 0,
                  {10000, 14000}, {10000, 14000}},
        PaperCase{"AdfNotActiveTakesTheFilm", WithUnit(kAdf), 0, kFilmOnly, 0, {3000, 4000}, kAdfArea},
        PaperCase{"Film", WithUnit(kAdf), 1, kSheetAndFilm, 0, {3000, 4000}, kAdfArea},
        PaperCase{"FlatbedIsAlwaysTheLargestArea", WithUnit(kAdf), 2, kSheetAndFilm, 0, {10200, 14040}, kAdfArea},
        PaperCase{"NothingActiveGivesTheOptionArea", WithUnit(kAdf), 1, ExtStatusReply({}), 0, kAdfArea, kAdfArea},
        PaperCase{"OtherSelectorsGiveTheOptionArea", WithUnit(kAdf), 7, kSheetAndFilm, 0, kAdfArea, kAdfArea},
        PaperCase{"NoStx", WithUnit(kAdf), 0, Bytes{0x15, 0, 0, 0}, 7, kUntouched, kAdfArea},
        PaperCase{"ReplyLongerThanTheReplyBuffer", WithUnit(kAdf), 0, ReplyBytes(0, Bytes(147, 0xC0)), 7, kUntouched,
                  kAdfArea},
        PaperCase{"ReplyFillingTheReplyBuffer", WithUnit(kAdf), 2, ReplyBytes(0, Bytes(146, 0)), 0, {10200, 14040},
                  kAdfArea}),
    [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace tarnwick::test
