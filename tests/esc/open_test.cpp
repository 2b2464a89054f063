// Opening: the conversation, the record it fills, the command levels, the doubled-resolution
// models, the model name, and replies that do not fit.
#include <cctype>
#include <cstring>

#include "esc_scanner.h"

namespace tarnwick::test {
namespace {

constexpr std::uint8_t kUntouched = 0xA5;
constexpr std::uint32_t kUntouched32 = 0xA5A5A5A5u;

class OpenTest : public EscEngineTest {
protected:
    void SetUp() override {
        EscEngineTest::SetUp();
        std::memset(&record_, kUntouched, sizeof record_);
    }
};

// ---- the conversation and the record -----------------------------------------------------

struct RecordCase {
    std::string name;
    ScannerSetup scannerSetup;
    std::uint32_t callerOptionKind;
    // Expected record fields.
    std::uint32_t commandLevel;
    std::string levelString;
    std::string modelCode;
    std::uint32_t optionKind;
    std::uint16_t areaCount;
    std::uint32_t mainWidth;
    std::uint32_t mainHeight;
    std::uint32_t optionWidth;
    std::uint32_t optionHeight;
    std::uint16_t levelClass;
    std::uint16_t halftoneCount;
    std::uint16_t lowResolution;
    std::uint16_t highResolution;
    std::uint8_t optionCapA;
    std::uint8_t optionCapB;
};

ScannerSetup Scanner(char letter, char digit, std::vector<std::uint16_t> resolutions, std::uint16_t width,
                     std::uint16_t height, ExtStatus ext = {}) {
    ScannerSetup s;
    s.letter = letter;
    s.digit = digit;
    s.resolutions = std::move(resolutions);
    s.width = width;
    s.height = height;
    s.ext = ext;
    return s;
}

const ExtStatus kAdfWithBothCaps{.main = 0x30, .adf = 0x80, .adfWidth = 10200, .adfHeight = 16800};
const ExtStatus kTpu{.tpu = 0x80, .tpuWidth = 4800, .tpuHeight = 6000};
const ExtStatus kAdfAndTpu{.main = 0x10 | 0x20 | 0x00,
                           .adf = 0x80,
                           .adfWidth = 9600,
                           .adfHeight = 13200,
                           .tpu = 0x80,
                           .tpuWidth = 4800,
                           .tpuHeight = 6000};
const ExtStatus kAdfCapAOnly{.main = 0x20, .adf = 0x80, .adfWidth = 9600, .adfHeight = 13200};

class OpenRecordTest : public OpenTest, public ::testing::WithParamInterface<RecordCase> {};

TEST_P(OpenRecordTest, SendsTheIdentificationAndFillsTheRecord) {
    const RecordCase& c = GetParam();
    record_.optionKind = c.callerOptionKind;
    Queue(OpenReplies(c.scannerSetup));
    ASSERT_EQ(engine_->Open(), 1);
    EXPECT_EQ(Written(), OpenWire(AsksExtStatus(c.scannerSetup)));
    EXPECT_EQ(ScriptPendingReply(), 0u);
    EXPECT_EQ(Error(), TARNWICK_ERROR_NONE);

    EXPECT_EQ(Value(record_.commandLevel), c.commandLevel);
    EXPECT_EQ(std::string(record_.levelString, 3), c.levelString + '\0');
    EXPECT_EQ(std::string(record_.modelCode, 8), c.modelCode + '\0');
    EXPECT_EQ(Value(record_.optionKind), c.optionKind);
    EXPECT_EQ(Value(record_.areaCount), c.areaCount);
    EXPECT_EQ(Value(record_.mainWidth), c.mainWidth);
    EXPECT_EQ(Value(record_.mainHeight), c.mainHeight);
    EXPECT_EQ(Value(record_.optionWidth), c.optionWidth);
    EXPECT_EQ(Value(record_.optionHeight), c.optionHeight);
    EXPECT_EQ(Value(record_.levelClass), c.levelClass);
    EXPECT_EQ(Value(record_.halftoneCount), c.halftoneCount);
    EXPECT_EQ(Value(record_.lowResolution), c.lowResolution);
    EXPECT_EQ(Value(record_.highResolution), c.highResolution);
    EXPECT_EQ(Value(record_.optionCapA), c.optionCapA);
    EXPECT_EQ(Value(record_.optionCapB), c.optionCapB);
    EXPECT_EQ(Value(record_.engineKind), TARNWICK_ENGINE_ESC);
    EXPECT_EQ(Value(record_.areaSelect), 0);
    EXPECT_EQ(Value(record_.fixedValueA), 1);
    EXPECT_EQ(Value(record_.fixedValueB), 50);
    EXPECT_EQ(Value(record_.fixedValueC), 200);
    EXPECT_EQ(std::string(record_.modelName), "SCANNER GT-9700 ");
    // Bytes the engine does not own stay as the caller left them.
    EXPECT_EQ(Value(record_.resolutionHalf), 0xA5A5);
    EXPECT_EQ(Value(record_.pixelType), kUntouched32);
}

INSTANTIATE_TEST_SUITE_P(
    Scanners, OpenRecordTest,
    ::testing::Values(RecordCase{.name = "LevelB3KeepsTheCallersOptionKind",
                                 .scannerSetup = Scanner('B', '3', {50, 150, 300}, 2550, 3508),
                                 .callerOptionKind = TARNWICK_OPTION_NONE,
                                 .commandLevel = 1,
                                 .levelString = "B3",
                                 .modelCode = "VARDO  ",
                                 .optionKind = TARNWICK_OPTION_NONE,
                                 .areaCount = 1,
                                 .mainWidth = 850,
                                 .mainHeight = 1169,
                                 .optionWidth = kUntouched32,
                                 .optionHeight = kUntouched32,
                                 .levelClass = 4,
                                 .halftoneCount = 4,
                                 .lowResolution = 50,
                                 .highResolution = 300,
                                 .optionCapA = kUntouched,
                                 .optionCapB = kUntouched},
                      RecordCase{.name = "LevelB3WithTheCallersAdfWritesAnEmptyOptionArea",
                                 .scannerSetup = Scanner('B', '3', {50, 150, 300}, 2550, 3508),
                                 .callerOptionKind = TARNWICK_OPTION_ADF,
                                 .commandLevel = 1,
                                 .levelString = "B3",
                                 .modelCode = "VARDO  ",
                                 .optionKind = TARNWICK_OPTION_ADF,
                                 .areaCount = 2,
                                 .mainWidth = 850,
                                 .mainHeight = 1169,
                                 .optionWidth = 0,
                                 .optionHeight = 0,
                                 .levelClass = 4,
                                 .halftoneCount = 4,
                                 .lowResolution = 50,
                                 .highResolution = 300,
                                 .optionCapA = kUntouched,
                                 .optionCapB = kUntouched},
                      RecordCase{.name = "LevelA5WithAdf",
                                 .scannerSetup = Scanner('A', '5', {100, 600, 1200}, 10200, 14040, kAdfWithBothCaps),
                                 .callerOptionKind = TARNWICK_OPTION_NONE,
                                 .commandLevel = 4,
                                 .levelString = "A5",
                                 .modelCode = "VARDO  ",
                                 .optionKind = TARNWICK_OPTION_ADF,
                                 .areaCount = 2,
                                 .mainWidth = 850,
                                 .mainHeight = 1170,
                                 .optionWidth = 850,
                                 .optionHeight = 1400,
                                 .levelClass = 5,
                                 .halftoneCount = 9,
                                 .lowResolution = 100,
                                 .highResolution = 1200,
                                 .optionCapA = 1,
                                 .optionCapB = 1},
                      RecordCase{.name = "LevelB8WithTpu",
                                 .scannerSetup = Scanner('B', '8', {100, 1200}, 10200, 14040, kTpu),
                                 .callerOptionKind = TARNWICK_OPTION_NONE,
                                 .commandLevel = 8,
                                 .levelString = "B8",
                                 .modelCode = "VARDO  ",
                                 .optionKind = TARNWICK_OPTION_TPU,
                                 .areaCount = 2,
                                 .mainWidth = 850,
                                 .mainHeight = 1170,
                                 .optionWidth = 400,
                                 .optionHeight = 500,
                                 .levelClass = 6,
                                 .halftoneCount = 10,
                                 .lowResolution = 100,
                                 .highResolution = 1200,
                                 .optionCapA = kUntouched,
                                 .optionCapB = kUntouched},
                      RecordCase{.name = "LevelB8WithoutOptionUnit",
                                 .scannerSetup = Scanner('B', '8', {100, 1200}, 10200, 14040),
                                 .callerOptionKind = TARNWICK_OPTION_ADF,
                                 .commandLevel = 8,
                                 .levelString = "B8",
                                 .modelCode = "VARDO  ",
                                 .optionKind = TARNWICK_OPTION_NONE,
                                 .areaCount = 1,
                                 .mainWidth = 850,
                                 .mainHeight = 1170,
                                 .optionWidth = kUntouched32,
                                 .optionHeight = kUntouched32,
                                 .levelClass = 6,
                                 .halftoneCount = 10,
                                 .lowResolution = 100,
                                 .highResolution = 1200,
                                 .optionCapA = kUntouched,
                                 .optionCapB = kUntouched},
                      RecordCase{.name = "AdfWinsOverTpu",
                                 .scannerSetup = Scanner('B', '7', {100, 1200}, 10200, 14040, kAdfAndTpu),
                                 .callerOptionKind = TARNWICK_OPTION_NONE,
                                 .commandLevel = 7,
                                 .levelString = "B7",
                                 .modelCode = "VARDO  ",
                                 .optionKind = TARNWICK_OPTION_ADF,
                                 .areaCount = 2,
                                 .mainWidth = 850,
                                 .mainHeight = 1170,
                                 .optionWidth = 800,
                                 .optionHeight = 1100,
                                 .levelClass = 6,
                                 .halftoneCount = 10,
                                 .lowResolution = 100,
                                 .highResolution = 1200,
                                 .optionCapA = 1,
                                 .optionCapB = 1},
                      RecordCase{.name = "SecondAdfCapabilityNeedsTheFirst",
                                 .scannerSetup = Scanner('B', '6', {100, 1200}, 10200, 14040, kAdfCapAOnly),
                                 .callerOptionKind = TARNWICK_OPTION_NONE,
                                 .commandLevel = 6,
                                 .levelString = "B6",
                                 .modelCode = "VARDO  ",
                                 .optionKind = TARNWICK_OPTION_ADF,
                                 .areaCount = 2,
                                 .mainWidth = 850,
                                 .mainHeight = 1170,
                                 .optionWidth = 800,
                                 .optionHeight = 1100,
                                 .levelClass = 6,
                                 .halftoneCount = 10,
                                 .lowResolution = 100,
                                 .highResolution = 1200,
                                 .optionCapA = 1,
                                 .optionCapB = 0}),
    [](const auto& info) { return info.param.name; });

// ---- command levels ----------------------------------------------------------------------

struct LevelCase {
    char letter;
    char digit;
    int opened;
    std::uint32_t commandLevel;  // when opened
};

class OpenLevelTest : public OpenTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(OpenLevelTest, MapsTheLevelCharactersToCommandLevels) {
    const LevelCase& c = GetParam();
    ScannerSetup scannerSetup = Scanner(c.letter, c.digit, {300}, 2550, 3508);
    Queue(OpenReplies(scannerSetup));
    EXPECT_EQ(engine_->Open(), c.opened);
    if (c.opened) {
        EXPECT_EQ(Value(record_.commandLevel), c.commandLevel);
        EXPECT_EQ(Written(), OpenWire(c.commandLevel != 1));
        EXPECT_EQ(Error(), TARNWICK_ERROR_NONE);
    } else {
        // Identification stops at the level: no option unit is asked for.
        EXPECT_EQ(Written(), OpenWire(false));
        EXPECT_EQ(Error(), TARNWICK_ERROR_EMPTY_LINE);
        EXPECT_EQ(Value(record_.levelString[0]), c.letter);
        EXPECT_EQ(Value(record_.levelString[1]), c.digit);
    }
}

// "B3", or "Bx85" for a level character that is not a letter or digit.
std::string LevelName(const ::testing::TestParamInfo<LevelCase>& info) {
    std::string name{info.param.letter};
    const auto digit = static_cast<unsigned char>(info.param.digit);
    if (std::isalnum(digit)) return name + info.param.digit;
    static const char kHex[] = "0123456789ABCDEF";
    return name + 'x' + kHex[digit >> 4] + kHex[digit & 0xF];
}

INSTANTIATE_TEST_SUITE_P(
    Levels, OpenLevelTest,
    ::testing::Values(
        LevelCase{.letter = 'B', .digit = '3', .opened = 1, .commandLevel = 1},
        LevelCase{.letter = 'B', .digit = '4', .opened = 1, .commandLevel = 2},
        LevelCase{.letter = 'B', .digit = '5', .opened = 1, .commandLevel = 3},
        LevelCase{.letter = 'A', .digit = '5', .opened = 1, .commandLevel = 4},
        LevelCase{.letter = 'B', .digit = '6', .opened = 1, .commandLevel = 6},
        LevelCase{.letter = 'B', .digit = '7', .opened = 1, .commandLevel = 7},
        LevelCase{.letter = 'B', .digit = '8', .opened = 1, .commandLevel = 8},
        LevelCase{.letter = 'B', .digit = '9', .opened = 1, .commandLevel = 6},
        LevelCase{.letter = 'B', .digit = 'Z', .opened = 1, .commandLevel = 6},
        LevelCase{.letter = 'A', .digit = '4', .opened = 0, .commandLevel = 0},
        LevelCase{.letter = 'B', .digit = '2', .opened = 0, .commandLevel = 0},
        LevelCase{.letter = 'C', .digit = '5', .opened = 0, .commandLevel = 0},
        LevelCase{.letter = 'A', .digit = '8', .opened = 0, .commandLevel = 0},
        LevelCase{.letter = 'B', .digit = '0', .opened = 0, .commandLevel = 0},
        LevelCase{.letter = 'B', .digit = '\x85', .opened = 0, .commandLevel = 0}),
    LevelName);

// ---- models with doubled resolution --------------------------------------------------------

TEST_F(OpenTest, DoublesTheTopResolutionAndTheAreasOfListedModels) {
    ScannerSetup scannerSetup =
        Scanner('B', '8', {50, 100, 200, 400}, 3400, 4680, ExtStatus{.adf = 0x80, .adfWidth = 3400, .adfHeight = 4680});
    scannerSetup.model = "SCANNER TQ-5800X";
    Queue(OpenReplies(scannerSetup));
    ASSERT_EQ(engine_->Open(), 1);
    EXPECT_EQ(EscEngineInspector::Resolutions(*engine_), (std::vector<std::uint16_t>{50, 100, 200, 400, 800}));
    EXPECT_EQ(Value(record_.highResolution), 800);
    EXPECT_EQ(Value(record_.lowResolution), 50);
    EXPECT_EQ(EscEngineInspector::Area(*engine_, 0), (std::pair<std::uint32_t, std::uint32_t>{6800, 9360}));
    EXPECT_EQ(EscEngineInspector::Area(*engine_, 1), (std::pair<std::uint32_t, std::uint32_t>{6800, 9360}));
    EXPECT_EQ(EscEngineInspector::Area(*engine_, 2), (std::pair<std::uint32_t, std::uint32_t>{6800, 9360}));
    // The same inches as without doubling.
    EXPECT_EQ(Value(record_.mainWidth), 850u);
    EXPECT_EQ(Value(record_.mainHeight), 1170u);
    EXPECT_EQ(Value(record_.optionWidth), 850u);
    EXPECT_EQ(std::string(record_.modelCode), "MOSKARD");
}

TEST_F(OpenTest, ReopeningAnotherModelForgetsTheDoubling) {
    ScannerSetup doubled = Scanner('B', '8', {50, 400}, 3400, 4680);
    doubled.model = "SCANNER TQ-71200";
    Queue(OpenReplies(doubled));
    ASSERT_EQ(engine_->Open(), 1);
    engine_->Close();
    Queue(OpenReplies(Scanner('B', '8', {50, 400}, 3400, 4680)));
    ASSERT_EQ(engine_->Open(), 1);
    EXPECT_EQ(Value(record_.highResolution), 400);
    EXPECT_EQ(EscEngineInspector::Resolutions(*engine_), (std::vector<std::uint16_t>{50, 400}));
    EXPECT_EQ(std::string(record_.modelCode, 8), std::string("VARDO  ", 8));
}

// ---- the model name ------------------------------------------------------------------------

struct NameCase {
    std::string name;
    Bytes nameField;  // data bytes 8 on
    std::string modelName;
    std::string modelCode;
};

Bytes Text(const std::string& s) { return Bytes(s.begin(), s.end()); }

class OpenNameTest : public OpenTest, public ::testing::WithParamInterface<NameCase> {};

TEST_P(OpenNameTest, PadsTheModelNameAndMatchesTheListedModels) {
    const NameCase& c = GetParam();
    const Bytes identity = ReplyBytes(0, IdentityData('B', '3', {300}, 2550, 3508));
    Queue(Concat({Acks(1), ReplyBytes(0, Concat({Bytes(8, 'x'), c.nameField})), identity}));
    ASSERT_EQ(engine_->Open(), 1);
    EXPECT_EQ(std::string(record_.modelName), c.modelName);
    EXPECT_EQ(std::string(record_.modelCode, 8), c.modelCode + '\0');
}

INSTANTIATE_TEST_SUITE_P(
    Names, OpenNameTest,
    ::testing::Values(NameCase{"ListedNameEndedByNul", Concat({Text("SCANNER TQ-4200"), Bytes{0}}), "SCANNER TQ-4200 ",
                               "MOSKARD"},
                      NameCase{"ListedShortNameWithNulPadding", Concat({Text("TQ-420XR"), Bytes(8, 0)}),
                               "TQ-420XR        ", "MOSKARD"},
                      NameCase{"ListedTq31200", Text("SCANNER TQ-31200"), "SCANNER TQ-31200", "MOSKARD"},
                      NameCase{"ListedTq71200", Text("SCANNER TQ-71200"), "SCANNER TQ-71200", "MOSKARD"},
                      NameCase{"UnlistedTq5800Y", Text("SCANNER TQ-5800Y"), "SCANNER TQ-5800Y", "VARDO  "},
                      NameCase{"NameEndsAtItsFirstNul", Concat({Text("GT-100"), Bytes{0}, Text("ZZZZZZZZZ")}),
                               "GT-100          ", "VARDO  "},
                      NameCase{"LeadingNulIsAnEmptyName", Concat({Bytes{0}, Text("SCANNER TQ-4200")}), "", "VARDO  "},
                      NameCase{"ReplyThatEndsEarly", Text("ABCD"), "ABCD            ", "VARDO  "},
                      NameCase{"NoNameField", Bytes{}, "", "VARDO  "}),
    [](const auto& info) { return info.param.name; });

// ---- opening twice, closing, failures --------------------------------------------------------

TEST_F(OpenTest, SecondOpenSendsNothingAndKeepsTheRecord) {
    OpenScanner();
    record_.commandLevel = 99;
    EXPECT_EQ(engine_->Open(), 1);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(Value(record_.commandLevel), 99u);
}

TEST_F(OpenTest, CloseClosesThePortAndOpenIdentifiesAgain) {
    OpenScanner();
    ASSERT_EQ(ScriptCloseCount(), 0u);
    engine_->Close();
    EXPECT_EQ(ScriptCloseCount(), 1u);
    engine_->Close();  // a second close does nothing
    EXPECT_EQ(ScriptCloseCount(), 1u);
    Queue(OpenReplies(ScannerSetup{}));
    EXPECT_EQ(engine_->Open(), 1);
    EXPECT_EQ(Written(), OpenWire(true));
}

TEST_F(OpenTest, PortThatDoesNotOpenFailsWithSeven) {
    ScriptFailAt(SCRIPT_OPEN, 1, 1);
    EXPECT_EQ(engine_->Open(), 0);
    EXPECT_EQ(Error(), TARNWICK_ERROR_STATUS_REQUEST);
    EXPECT_TRUE(Written().empty());
}

TEST_F(OpenTest, ModelReplyWithoutStxStillOpensButLeavesSeven) {
    Queue(Concat({Acks(1), Bytes{0x15, 0x00, 0x00, 0x00}, ReplyBytes(0, IdentityData('B', '8', {300}, 2550, 3508)),
                  ExtStatusReply({})}));
    ASSERT_EQ(engine_->Open(), 1);
    EXPECT_EQ(std::string(record_.modelCode, 8), std::string("VARDO  ", 8));
    EXPECT_EQ(Error(), TARNWICK_ERROR_STATUS_REQUEST);
    EXPECT_EQ(Error(), TARNWICK_ERROR_STATUS_REQUEST);  // reading does not clear it
}

struct FailingOpenCase {
    std::string name;
    Bytes replies;
    std::uint32_t leftUnread;  // bytes the engine must not have read
};

const Bytes kIdentity = ReplyBytes(0, IdentityData('B', '8', {300}, 2550, 3508));

Bytes Announcing(std::uint16_t length, std::size_t sent) {
    Bytes out{0x02, 0x00};
    PutLe16(out, length);
    out.resize(4 + sent, 0x41);
    return out;
}

class FailingOpenTest : public OpenTest, public ::testing::WithParamInterface<FailingOpenCase> {};

TEST_P(FailingOpenTest, FailsWithOneAndReadsNothingItCannotHold) {
    Queue(GetParam().replies);
    EXPECT_EQ(engine_->Open(), 0);
    EXPECT_EQ(Error(), TARNWICK_ERROR_EMPTY_LINE);
    EXPECT_EQ(ScriptPendingReply(), GetParam().leftUnread);
    // Nothing was written into the record's resolution fields from an unusable reply.
    if (GetParam().name.find("Identity") != std::string::npos) {
        EXPECT_EQ(Value(record_.lowResolution), 0xA5A5);
        EXPECT_EQ(Value(record_.engineKind), 0xA5A5);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Replies, FailingOpenTest,
    ::testing::Values(
        FailingOpenCase{"IdentityLongerThanTheReplyBuffer", Concat({Acks(1), ModelReply(""), Announcing(151, 151)}),
                        151},
        FailingOpenCase{"IdentityWithNegativeLength", Concat({Acks(1), ModelReply(""), Announcing(0x8000, 12)}), 12},
        FailingOpenCase{
            "IdentityWithoutResolutionEntry",
            Concat({Acks(1), ModelReply(""), ReplyBytes(0, Bytes{'B', '8', 'R', 0x2C, 0x01, 'A', 1, 2, 3})}), 0},
        FailingOpenCase{"IdentityWithTopResolutionZero",
                        Concat({Acks(1), ModelReply(""), ReplyBytes(0, IdentityData('B', '8', {300, 0}, 2550, 3508))}),
                        0},
        FailingOpenCase{"IdentityWithoutStx", Concat({Acks(1), ModelReply(""), Bytes{0x15, 0, 0, 0}}), 0},
        FailingOpenCase{"ResetNotAcknowledged", Concat({Bytes{0x15}, ModelReply("")}), 28},
        FailingOpenCase{"ExtStatusLongerThanTheReplyBuffer",
                        Concat({Acks(1), ModelReply(""), kIdentity, Announcing(147, 147)}), 147},
        FailingOpenCase{"ExtStatusWithoutStx", Concat({Acks(1), ModelReply(""), kIdentity, Bytes{0x15, 0, 0, 0}}), 0},
        // The model data is never read; what follows it is taken for the identity header.
        FailingOpenCase{"ModelLongerThanTheReplyBuffer", Concat({Acks(1), Announcing(151, 151), kIdentity}),
                        147 + static_cast<std::uint32_t>(kIdentity.size())}),
    [](const auto& info) { return info.param.name; });

TEST_F(OpenTest, IdentityThatFillsTheReplyBufferExactlyIsRead) {
    // 150 data bytes: 47 resolution entries and the area entry, two bytes to spare.
    std::vector<std::uint16_t> resolutions;
    for (std::uint16_t r = 1; r <= 47; ++r) resolutions.push_back(static_cast<std::uint16_t>(r * 25));
    Bytes identity = IdentityData('B', '8', resolutions, 2550, 3508);
    identity.insert(identity.end(), {0, 0});
    ASSERT_EQ(identity.size(), 150u);
    Queue(Concat({Acks(1), ModelReply(""), ReplyBytes(0, identity), ExtStatusReply({})}));
    ASSERT_EQ(engine_->Open(), 1);
    EXPECT_EQ(Value(record_.highResolution), 47 * 25);
    EXPECT_EQ(EscEngineInspector::Resolutions(*engine_).size(), 47u);
}

}  // namespace
}  // namespace tarnwick::test
