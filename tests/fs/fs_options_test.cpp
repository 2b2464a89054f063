// Option unit control, the status codes, the last error, the set focus and the paper size.
#include <string>
#include <tuple>

#include "fs_fixture.h"

namespace tarnwick::test {
namespace {

// Each test starts with an open engine that has sent nothing the test can see: Written() holds
// only what the test's own calls send, and the replies a test queues are meant for those calls
// alone.
class FsOptionsTest : public FsEngineTest {
protected:
    void SetUp() override {
        // The base set-up has to come first, because OpenWith works on the engine and script it
        // prepares.
        FsEngineTest::SetUp();
        OpenWith({});
    }
};

// kind and capA describe the attached unit and go straight into the record. value is what the
// caller asks for, and sent is the one parameter byte expected on the wire.
struct EnableCase {
    const char* name;
    std::uint32_t kind;
    std::uint8_t capA;
    std::uint32_t value;
    std::uint8_t sent;
};

class FsEnableOptionTest : public FsOptionsTest, public ::testing::WithParamInterface<EnableCase> {};

TEST_P(FsEnableOptionTest, EnableOptionSendsWhatTheUnitUnderstands) {
    const EnableCase& c = GetParam();
    record_.optionKind = c.kind;
    record_.optionCapA = c.capA;
    // One acknowledgement answers the ESC command and the second answers its parameter byte.
    Queue({kAckByte, kAckByte});
    EXPECT_EQ(engine_->EnableOption(c.value), 1);
    EXPECT_EQ(Written(), Concat({Esc('e'), Bytes{c.sent}}));
}

// A TPU gets only 0 or 1, so 5 becomes 1. An ADF gets 5 unchanged when capA is 1, but 1 when capA
// is 0. With no unit the value passes through, cut to one byte: 0x1234 goes out as 0x34.
INSTANTIATE_TEST_SUITE_P(
    Units, FsEnableOptionTest,
    ::testing::Values(
        EnableCase{.name = "TpuOn", .kind = TARNWICK_OPTION_TPU, .capA = 1, .value = 5, .sent = 1},
        EnableCase{.name = "TpuOff", .kind = TARNWICK_OPTION_TPU, .capA = 1, .value = 0, .sent = 0},
        EnableCase{.name = "AdfWithFirstCapabilityAsIs", .kind = TARNWICK_OPTION_ADF, .capA = 1, .value = 5, .sent = 5},
        EnableCase{.name = "AdfWithoutItOn", .kind = TARNWICK_OPTION_ADF, .capA = 0, .value = 5, .sent = 1},
        EnableCase{.name = "NoUnitAsIs", .kind = TARNWICK_OPTION_NONE, .capA = 0, .value = 5, .sent = 5},
        EnableCase{.name = "OnlyTheLowByte", .kind = TARNWICK_OPTION_NONE, .capA = 0, .value = 0x1234, .sent = 0x34}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FsOptionsTest, EnableOptionTheScannerRefusesFails) {
    // The command itself is accepted and its parameter byte refused, so the failure comes at the
    // second step and must still turn the result into 0.
    Queue({kAckByte, kNakByte});
    EXPECT_EQ(engine_->EnableOption(1), 0);
}

// which selects the unit asked about: 0 is the ADF, 1 the TPU and 2 the main area. main, adf and
// tpu are the three status bytes of the scanner's reply, and code is the expected return value.
struct StatusCase {
    const char* name;
    std::uint32_t which;
    std::uint8_t main;
    std::uint8_t adf;
    std::uint8_t tpu;
    int code;
};

class FsOptionStatusTest : public FsOptionsTest, public ::testing::WithParamInterface<StatusCase> {};

TEST_P(FsOptionStatusTest, StatusCodes) {
    const StatusCase& c = GetParam();
    Queue(StatusBytes(c.main, c.adf, c.tpu));
    // No row has 0x5A as its main byte, so the check below proves that the byte is stored even
    // when an error code is returned.
    std::uint8_t statusByte = 0x5A;
    EXPECT_EQ(engine_->GetOptionStatus(&statusByte, c.which), c.code);
    EXPECT_EQ(statusByte, c.main);
    EXPECT_EQ(Written(), Fs('F'));
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_NONE);  // the code is returned, not kept
}

// In the main byte, 0x40 means not ready and wins over 0x80, the device error, so 0xC0 gives not
// ready. In a unit's byte the detail bits count only together with 0x40, and the lowest wins: 0x46
// gives detail 02, 0x4C gives 04, while 0x0E gives no error. The TPU knows only detail 02, so 0x44
// falls back to the main byte. A unit's own 0x80 is no error.
INSTANTIATE_TEST_SUITE_P(
    Replies, FsOptionStatusTest,
    ::testing::Values(
        StatusCase{"NotReadyWinsOverDeviceErrorAdf", 0, 0xC0, 0x46, 0x00, TARNWICK_ERROR_NOT_READY},
        StatusCase{"NotReadyWinsOverDeviceErrorTpu", 1, 0xC0, 0x00, 0x42, TARNWICK_ERROR_NOT_READY},
        StatusCase{"NotReadyWinsOverDeviceErrorMain", 2, 0xC0, 0x00, 0x00, TARNWICK_ERROR_NOT_READY},
        StatusCase{"AdfDetail02WinsOver04", 0, 0x00, 0x46, 0x00, TARNWICK_ERROR_OPTION_DETAIL_02},
        StatusCase{"AdfDetail04WinsOver08", 0, 0x00, 0x4C, 0x00, TARNWICK_ERROR_OPTION_DETAIL_04},
        StatusCase{"AdfDetail08", 0, 0x00, 0x48, 0x00, TARNWICK_ERROR_OPTION_DETAIL_08},
        StatusCase{"AdfErrorWithoutDetailDeviceError", 0, 0x80, 0x40, 0x00, TARNWICK_ERROR_DEVICE},
        StatusCase{"AdfErrorWithoutDetail", 0, 0x00, 0x40, 0x00, TARNWICK_ERROR_NONE},
        StatusCase{"AdfDetailWithoutErrorBit", 0, 0x00, 0x0E, 0x00, TARNWICK_ERROR_NONE},
        StatusCase{"AdfErrorsAreNotTheTpus", 1, 0x00, 0x42, 0x00, TARNWICK_ERROR_NONE},
        StatusCase{"TpuDetail02", 1, 0x00, 0x00, 0x42, TARNWICK_ERROR_OPTION_DETAIL_02},
        StatusCase{"TpuOtherDetailDeviceError", 1, 0x80, 0x00, 0x44, TARNWICK_ERROR_DEVICE},
        StatusCase{"TpuOtherDetail", 1, 0x00, 0x00, 0x44, TARNWICK_ERROR_NONE},
        StatusCase{"MainAreaDeviceError", 2, 0x80, 0x46, 0x42, TARNWICK_ERROR_DEVICE},
        StatusCase{"MainAreaUnitErrorsAreIgnored", 2, 0x00, 0x46, 0x42, TARNWICK_ERROR_NONE},
        StatusCase{"OtherSelectorDeviceError", 7, 0x80, 0x46, 0x00, TARNWICK_ERROR_DEVICE},
        StatusCase{"AllWell", 0, 0x00, 0x80, 0x80, TARNWICK_ERROR_NONE}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FsOptionsTest, UnansweredStatusRequestGives7AndLeavesTheStatusByte) {
    // Parentheses make this fifteen zero bytes, where braces would make one byte of value 15. They
    // are too few for a whole status reply, so the request counts as unanswered.
    Queue(Bytes(15));
    std::uint8_t statusByte = 0x5A;
    EXPECT_EQ(engine_->GetOptionStatus(&statusByte, 0), TARNWICK_ERROR_STATUS_REQUEST);
    EXPECT_EQ(statusByte, 0x5A);
    // The count covers the writes made so far, so adding one makes the very next write fail: this
    // time the request cannot even be sent. The caller may pass null for the status byte.
    ScriptFailAt(SCRIPT_WRITE, ScriptCallCount(SCRIPT_WRITE) + 1, 0);
    EXPECT_EQ(engine_->GetOptionStatus(nullptr, 0), TARNWICK_ERROR_STATUS_REQUEST);
}

TEST_F(FsOptionsTest, LastErrorIsKeptUntilAnOperationClearsIt) {
    record_.pixelType = TARNWICK_PIXEL_GRAY8;
    // The engine refuses this width, which plants an error to be read back. The call's own result
    // does not matter here.
    record_.imageWidth = 40000;
    engine_->InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info_);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_WINDOW_SIZE);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_WINDOW_SIZE);  // reading does not clear it
    // The device error is returned to the caller but not stored, so the window error planted above
    // must be gone afterwards and nothing may have taken its place.
    Queue(StatusBytes(0x80));
    EXPECT_EQ(engine_->GetOptionStatus(nullptr, 2), TARNWICK_ERROR_DEVICE);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_NONE);  // the status request starts afresh
}

// Sizes are in hundredths of an inch: A4, 8.27 x 11.69 inches, is 827 x 1169. The last two entries
// of the table below equal the default reported when no bit is set.
struct PaperSize {
    std::uint32_t width;
    std::uint32_t height;
};

// The size each bit of the status field stands for, from its top bit down.
constexpr PaperSize kSizeOfBit[16] = {{1169, 1654}, {1100, 1700}, {1012, 1433}, {850, 1400}, {827, 1169},
                                      {1169, 827},  {850, 1100},  {1100, 850},  {717, 1012},  {1012, 717},
                                      {583, 827},   {827, 583},   {725, 1050},  {1050, 725},  {1169, 1700},
                                      {1169, 1700}};

// The parameters are the selector and the bit's index counted from the top, which is also the
// index into kSizeOfBit.
class FsPaperBitTest : public FsOptionsTest, public ::testing::WithParamInterface<std::tuple<std::uint32_t, int>> {};

TEST_P(FsPaperBitTest, PaperSizeFromEachBitOfTheStatus) {
    const auto [which, bit] = GetParam();
    const std::uint32_t first = 0x8000u >> bit;
    // For index 4, first is 0x0800 and bits becomes 0x0FFF, so the test passes only if the highest
    // set bit decides. For index 15 there is no lower bit to add and the field is 0x0001.
    const auto bits = static_cast<std::uint16_t>(first | (first - 1));  // the lower bits set as well
    // The field travels high byte first: 0x0FFF is sent as 0x0F, 0xFF.
    const Bytes field{static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
    // The other selector's field holds a different size, which must not be used.
    const Bytes rest = which == 0 ? Concat({field, Bytes{0x80, 0x00}}) : Concat({Bytes{0x80, 0x00}, field});
    // The four bytes hold two 16-bit fields. Selector 0 reads the first and selector 2 the second.
    Queue(StatusBytes(0, 0, 0, rest));
    std::uint32_t width = 0, height = 0;
    EXPECT_EQ(engine_->GetScanPaperSize(which, &width, &height), 0);
    EXPECT_EQ(width, kSizeOfBit[bit].width);
    EXPECT_EQ(height, kSizeOfBit[bit].height);
    EXPECT_EQ(Written(), Fs('F'));
}

// Range leaves out its upper end, so the indexes are 0 to 15, each run with both selectors: 32
// tests.
INSTANTIATE_TEST_SUITE_P(Bits, FsPaperBitTest, ::testing::Combine(::testing::Values(0u, 2u), ::testing::Range(0, 16)),
                         [](const auto& info) {
                             return "Selector" + std::to_string(std::get<0>(info.param)) + "Bit" +
                                    std::to_string(std::get<1>(info.param));
                         });

struct PaperEdgeCase {
    const char* name;
    std::uint32_t which;
    Bytes rest;  // status bytes 5 to 8
    std::uint32_t width;
    std::uint32_t height;
};

class FsPaperEdgeTest : public FsOptionsTest, public ::testing::WithParamInterface<PaperEdgeCase> {};

TEST_P(FsPaperEdgeTest, PaperSizeEdgeCases) {
    const PaperEdgeCase& c = GetParam();
    Queue(StatusBytes(0, 0, 0, c.rest));
    // Neither value is a paper size, so a result that was left alone can be told from the default
    // 1169 x 1700.
    std::uint32_t width = 0xAAAA, height = 0xBBBB;
    EXPECT_EQ(engine_->GetScanPaperSize(c.which, &width, &height), 0);
    EXPECT_EQ(width, c.width);
    EXPECT_EQ(height, c.height);
}

// 0x0020 is index 10 from the top, A5 portrait. An empty field gives the default and does not fall
// back to the other selector's field. Selector 1 succeeds without writing either size, whereas an
// unknown selector such as 9 writes the default although both fields are set.
INSTANTIATE_TEST_SUITE_P(
    Replies, FsPaperEdgeTest,
    ::testing::Values(PaperEdgeCase{"A5PortraitInTheAdf", 0, {0x00, 0x20, 0x80, 0x00}, 583, 827},
                      PaperEdgeCase{"NothingDetected", 0, {0x00, 0x00, 0x80, 0x00}, 1169, 1700},
                      PaperEdgeCase{"NothingOnTheMainArea", 2, {0x80, 0x00, 0x00, 0x00}, 1169, 1700},
                      PaperEdgeCase{"TpuUntouched", 1, {0x80, 0x00, 0x80, 0x00}, 0xAAAA, 0xBBBB},
                      PaperEdgeCase{"OtherSelectorDefault", 9, {0x80, 0x00, 0x80, 0x00}, 1169, 1700}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FsOptionsTest, UnansweredPaperSizeRequestGives7AndLeavesTheSizes) {
    std::uint32_t width = 0xAAAA, height = 0xBBBB;
    // No reply is queued, so the status request fails before there is any size to store.
    EXPECT_EQ(engine_->GetScanPaperSize(0, &width, &height), TARNWICK_ERROR_STATUS_REQUEST);
    EXPECT_EQ(width, 0xAAAAu);
    EXPECT_EQ(height, 0xBBBBu);
}

// The byte sent is the position plus 64, which makes -64 the lowest position that still fits, as
// 0.
struct FocusCase {
    std::int32_t position;
    std::uint8_t sent;
};

class FsManualFocusTest : public FsOptionsTest, public ::testing::WithParamInterface<FocusCase> {};

TEST_P(FsManualFocusTest, ManualFocusOnLevelEight) {
    const FocusCase& c = GetParam();
    Queue({kAckByte, kAckByte});
    // On success the position itself is returned, not the byte that was sent.
    EXPECT_EQ(engine_->SetFocus(0, c.position), c.position);
    EXPECT_EQ(Written(), Concat({Esc('p'), Bytes{c.sent}}));
}

INSTANTIATE_TEST_SUITE_P(Positions, FsManualFocusTest,
                         ::testing::Values(FocusCase{.position = 10, .sent = 74},
                                           FocusCase{.position = -20, .sent = 44},
                                           FocusCase{.position = 0, .sent = 64},
                                           FocusCase{.position = -64, .sent = 0}),
                         [](const auto& info) {
                             // Test names may not contain a minus sign, so -20 is named Minus20.
                             const std::int32_t p = info.param.position;
                             return (p < 0 ? "Minus" : "") + std::to_string(p < 0 ? -p : p);
                         });

TEST_F(FsOptionsTest, ManualFocusTheScannerRefusesFails) {
    Queue({kAckByte, kNakByte});
    // Failure is -100 here and not 0 as in EnableOption, since 0 is a valid position.
    EXPECT_EQ(engine_->SetFocus(0, 10), -100);
}

TEST_F(FsOptionsTest, FocusBelowLevelEightSendsNothing) {
    IdentityFields identity;
    identity.level = "B6";
    // The fixture has already opened the engine with the default identity, so it is closed before
    // being opened again with a lower level.
    engine_->Close();
    OpenWith(identity);
    EXPECT_EQ(engine_->SetFocus(0, 10), 10);
    EXPECT_EQ(engine_->SetFocus(1, -3), -3);
    // The low byte 0xFF read as a signed byte is -1. The position is cut down and returned even
    // though nothing is sent.
    EXPECT_EQ(engine_->SetFocus(0, 0x1FF), -1);  // only the low 8 bits count
    EXPECT_TRUE(Written().empty());
}

}  // namespace
}  // namespace tarnwick::test
