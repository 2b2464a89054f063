// Opening an FS scanner: reset, FS 'I', FS 'F' and what lands in the record.
#include <cstring>
#include <string>

#include "fs_fixture.h"

namespace tarnwick::test {
namespace {

// Plays a scanner being identified and checks what Open() sends, returns and writes into the
// record. A test queues the answers in the order the engine asks for them: the acknowledgement of
// the reset, the identity and, from level B4 on, the status. Many record fields are filled with
// marker values first, so that a field Open sets can be told from one it leaves alone. The failure
// cases also check how far the conversation got and which error, if any, is reported.
const Bytes kOpenWithStatus = Concat({Esc('@'), Fs('I'), Fs('F')});

struct LevelCase {
    const char* level;
    // Not simply the digit of the level: B3 to B5 count as 1 to 3, while B6 to B8 keep their own
    // digit.
    std::uint32_t number;
    std::uint16_t levelClass;
    std::uint16_t halftoneCount;
    bool asksStatus;
};

class FsOpenLevelTest : public FsEngineTest, public ::testing::WithParamInterface<LevelCase> {};

TEST_P(FsOpenLevelTest, OpenFillsTheRecordForEveryLevel) {
    const LevelCase& c = GetParam();
    // A B3 scanner is not asked about option units and Open goes by the kind already in the
    // record, so it has to be set for the area count of 1 to hold.
    record_.optionKind = TARNWICK_OPTION_NONE;
    // A value other than 0, so that the check below proves Open resets the selection.
    record_.areaSelect = 7;
    IdentityFields identity;
    identity.level = c.level;
    Queue({kAckByte});
    Queue(IdentityBytes(identity));
    // Queued only for levels that ask for it; otherwise the status would stay unread and the check
    // for pending replies would fail.
    if (c.asksStatus) Queue(StatusBytes(0));
    ASSERT_EQ(engine_->Open(), 1);
    EXPECT_EQ(Written(), c.asksStatus ? kOpenWithStatus : Concat({Esc('@'), Fs('I')}));
    EXPECT_EQ(ScriptPendingReply(), 0u);
    EXPECT_EQ(+record_.commandLevel, c.number);
    EXPECT_EQ(std::string(record_.levelString), c.level);
    EXPECT_EQ(+record_.levelClass, c.levelClass);
    EXPECT_EQ(+record_.halftoneCount, c.halftoneCount);
    EXPECT_EQ(+record_.engineKind, TARNWICK_ENGINE_FS);
    EXPECT_EQ(+record_.lowResolution, 100);   // 2 x 50
    EXPECT_EQ(+record_.highResolution, 400);  // the basic resolution
    EXPECT_EQ(+record_.resolutionHalf, 400);  // 801 >> 1
    EXPECT_EQ(+record_.mainWidth, 1200u);     // 4800 pixels at 400 dpi: 12.00 in
    // Hundredths of an inch as well: 17.00 in, or 6800 pixels at 400 dpi.
    EXPECT_EQ(+record_.mainHeight, 1700u);
    EXPECT_EQ(+record_.areaCount, 1);
    EXPECT_EQ(+record_.areaSelect, 0);
    EXPECT_EQ(+record_.fixedValueA, 1);
    EXPECT_EQ(+record_.fixedValueB, 50);
    EXPECT_EQ(+record_.fixedValueC, 200);
    // The code is seven characters padded with spaces, and the eighth byte compared is the
    // terminating NUL. The model name below works the same way with 16 characters and a NUL.
    EXPECT_EQ(std::memcmp(record_.modelCode, "VARDO  ", 8), 0);
    EXPECT_EQ(std::memcmp(record_.modelName, "SCANNER GT-1000 ", 17), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Levels, FsOpenLevelTest,
    ::testing::Values(
        LevelCase{.level = "B3", .number = 1, .levelClass = 4, .halftoneCount = 4, .asksStatus = false},
        LevelCase{.level = "B4", .number = 2, .levelClass = 5, .halftoneCount = 8, .asksStatus = true},
        LevelCase{.level = "B5", .number = 3, .levelClass = 5, .halftoneCount = 9, .asksStatus = true},
        LevelCase{.level = "B6", .number = 6, .levelClass = 6, .halftoneCount = 10, .asksStatus = true},
        LevelCase{.level = "B7", .number = 7, .levelClass = 6, .halftoneCount = 10, .asksStatus = true},
        LevelCase{.level = "B8", .number = 8, .levelClass = 6, .halftoneCount = 10, .asksStatus = true}),
    [](const auto& info) { return std::string(info.param.level); });

// Preset in the record before Open; finding it afterwards means that Open did not write the field.
constexpr std::uint32_t kUntouchedSize = 0xAAAAAAAA;
constexpr std::uint8_t kUntouchedCap = 0xAA;

// One option unit as the status and identity describe it, and the record fields that must result.
struct OptionCase {
    const char* name;
    // Bit 0x80 says that the unit is there. The lower bits alone, as in 0x7F, do not count as a
    // unit.
    std::uint8_t adfStatus;
    std::uint8_t tpuStatus;
    std::uint8_t capabilities;
    std::uint32_t kind;
    std::uint16_t areaCount;
    std::uint32_t optionWidth;  // 1/100 in
    std::uint32_t optionHeight;
    std::uint8_t capA;
    std::uint8_t capB;
};

class FsOpenOptionTest : public FsEngineTest, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(FsOpenOptionTest, OpenFindsTheOptionUnit) {
    const OptionCase& c = GetParam();
    // A kind that none of the cases expects, so even "no unit" has to be written by Open.
    record_.optionKind = 9;
    record_.optionWidth = record_.optionHeight = kUntouchedSize;
    record_.optionCapA = record_.optionCapB = kUntouchedCap;
    IdentityFields identity;
    identity.adfCapabilities = c.capabilities;
    OpenWith(identity, StatusBytes(0, c.adfStatus, c.tpuStatus));
    EXPECT_EQ(+record_.optionKind, c.kind);
    EXPECT_EQ(+record_.areaCount, c.areaCount);
    EXPECT_EQ(+record_.optionWidth, c.optionWidth);
    EXPECT_EQ(+record_.optionHeight, c.optionHeight);
    EXPECT_EQ(+record_.optionCapA, c.capA);
    EXPECT_EQ(+record_.optionCapB, c.capB);
}

// An ADF is taken before a TPU when both are present. Of the capability bits, 0x20 sets the first
// field, and 0x10 sets the second only together with 0x20: 0x30 gives 1 and 1, but 0x10 alone
// gives 0 and 0. They are applied to an ADF only; with a TPU or no unit both fields keep the
// marker, even when the identity has 0x30. Without a unit the option sizes stay untouched too.
INSTANTIATE_TEST_SUITE_P(
    Units, FsOpenOptionTest,
    ::testing::Values(
        OptionCase{.name = "None", .adfStatus = 0x00, .tpuStatus = 0x00, .capabilities = 0x30,
                   .kind = TARNWICK_OPTION_NONE, .areaCount = 1, .optionWidth = kUntouchedSize,
                   .optionHeight = kUntouchedSize, .capA = kUntouchedCap, .capB = kUntouchedCap},
        OptionCase{.name = "Adf", .adfStatus = 0x80, .tpuStatus = 0x00, .capabilities = 0x00,
                   .kind = TARNWICK_OPTION_ADF, .areaCount = 2, .optionWidth = 1100, .optionHeight = 1750, .capA = 0,
                   .capB = 0},
        OptionCase{.name = "AdfFirstCapability", .adfStatus = 0x80, .tpuStatus = 0x00, .capabilities = 0x20,
                   .kind = TARNWICK_OPTION_ADF, .areaCount = 2, .optionWidth = 1100, .optionHeight = 1750, .capA = 1,
                   .capB = 0},
        OptionCase{.name = "AdfBothCapabilities", .adfStatus = 0x80, .tpuStatus = 0x00, .capabilities = 0x30,
                   .kind = TARNWICK_OPTION_ADF, .areaCount = 2, .optionWidth = 1100, .optionHeight = 1750, .capA = 1,
                   .capB = 1},
        OptionCase{.name = "AdfSecondCapabilityAlone", .adfStatus = 0x80, .tpuStatus = 0x00, .capabilities = 0x10,
                   .kind = TARNWICK_OPTION_ADF, .areaCount = 2, .optionWidth = 1100, .optionHeight = 1750, .capA = 0,
                   .capB = 0},
        OptionCase{.name = "Tpu", .adfStatus = 0x00, .tpuStatus = 0x80, .capabilities = 0x30,
                   .kind = TARNWICK_OPTION_TPU, .areaCount = 2, .optionWidth = 400, .optionHeight = 500,
                   .capA = kUntouchedCap, .capB = kUntouchedCap},
        OptionCase{.name = "AdfWinsOverTpu", .adfStatus = 0x80, .tpuStatus = 0x80, .capabilities = 0x00,
                   .kind = TARNWICK_OPTION_ADF, .areaCount = 2, .optionWidth = 1100, .optionHeight = 1750, .capA = 0,
                   .capB = 0},
        OptionCase{.name = "ErrorBitsAloneAreNoUnit", .adfStatus = 0x7F, .tpuStatus = 0x7F, .capabilities = 0x00,
                   .kind = TARNWICK_OPTION_NONE, .areaCount = 1, .optionWidth = kUntouchedSize,
                   .optionHeight = kUntouchedSize, .capA = kUntouchedCap, .capB = kUntouchedCap}),
    [](const auto& info) { return std::string(info.param.name); });

struct ModelCase {
    const char* name;
    // A std::string, since a name may contain a NUL that a plain C string would end at.
    std::string model;
    const char* code;
    const char* modelName;  // 17 bytes compared
};

class FsModelTest : public FsEngineTest, public ::testing::WithParamInterface<ModelCase> {};

TEST_P(FsModelTest, ModelNameAndCode) {
    const ModelCase& c = GetParam();
    // Filled with a visible character so that a name shorter than the field cannot pass thanks to
    // zeros left from before.
    std::memset(record_.modelName, 'x', sizeof record_.modelName);
    IdentityFields identity;
    identity.model = c.model;
    OpenWith(identity);
    EXPECT_EQ(std::memcmp(record_.modelCode, c.code, 8), 0);
    EXPECT_EQ(std::memcmp(record_.modelName, c.modelName, 17), 0);
}

// Only an exact match with a listed name gives the other code: "SCANNER TQ-5800" lacks the final X
// and the lower-case name differs in case, so both get the usual one. Short names are padded with
// spaces to 16 characters. The explicit length 9 keeps the text behind the NUL in the input, which
// shows that the engine drops it.
INSTANTIATE_TEST_SUITE_P(
    Models, FsModelTest,
    ::testing::Values(
        ModelCase{"ListedTq5800X", "SCANNER TQ-5800X", "MOSKARD", "SCANNER TQ-5800X"},
        ModelCase{"ListedTq71200", "SCANNER TQ-71200", "MOSKARD", "SCANNER TQ-71200"},
        ModelCase{"UnlistedTq5800", "SCANNER TQ-5800", "VARDO  ", "SCANNER TQ-5800 "},
        ModelCase{"LowerCaseIsNotListed", "scanner tq-5800x", "VARDO  ", "scanner tq-5800x"},
        ModelCase{"NameEndsAtItsFirstNul", std::string("TQ\0-5800X", 9), "VARDO  ", "TQ              "},
        ModelCase{"NoName", "", "VARDO  ", "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"}),
    [](const auto& info) { return std::string(info.param.name); });

struct UnservedCase {
    const char* name;
    IdentityFields identity;
};

// The level is left at its default, so the zero resolution is the one reason to refuse. Sizes are
// converted from pixels to inches with it, which zero cannot do.
IdentityFields WithoutBasicResolution() {
    IdentityFields identity;
    identity.basicResolution = 0;
    return identity;
}

class FsUnservedTest : public FsEngineTest, public ::testing::WithParamInterface<UnservedCase> {};

TEST_P(FsUnservedTest, UnservedScannersAreRefusedWithError10) {
    Queue({kAckByte});
    Queue(IdentityBytes(GetParam().identity));
    // Queued although it must not be asked for: an engine that carried on by mistake would get a
    // good answer and open, instead of failing for another reason.
    Queue(StatusBytes(0));
    EXPECT_EQ(engine_->Open(), 0);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_UNSUPPORTED_LEVEL);
    EXPECT_EQ(Written(), Concat({Esc('@'), Fs('I')}));  // no status request
    EXPECT_TRUE(port_->IsOpen());                        // the port stays open
    EXPECT_EQ(ScriptCloseCount(), 0u);
}

// B2 and B9 lie just outside the served range B3 to B8, and C8 has a served digit behind another
// letter.
INSTANTIATE_TEST_SUITE_P(Identities, FsUnservedTest,
                         ::testing::Values(UnservedCase{"B2", {"B2"}}, UnservedCase{"C8", {"C8"}},
                                           UnservedCase{"B9", {"B9"}},
                                           UnservedCase{"NoBasicResolution", WithoutBasicResolution()}),
                         [](const auto& info) { return std::string(info.param.name); });

// A failure at this last step has an error code of its own, unlike a failed reset or identity,
// which leave the error at none.
TEST_F(FsEngineTest, FailedStatusRequestGivesError7) {
    Queue({kAckByte});
    Queue(IdentityBytes({}));
    Queue(Bytes(15));  // one byte short
    EXPECT_EQ(engine_->Open(), 0);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_STATUS_REQUEST);
    EXPECT_EQ(Written(), kOpenWithStatus);
}

struct ExchangeFailureCase {
    const char* name;
    Bytes replies;
    // Nonzero makes opening the port itself fail, so nothing is sent at all.
    int failOpen;
    Bytes sent;
};

class FsExchangeFailureTest : public FsEngineTest, public ::testing::WithParamInterface<ExchangeFailureCase> {};

// Open returns 0 while the error stays at none, so callers must check the return value and not
// just the error.
TEST_P(FsExchangeFailureTest, ExchangeFailuresBeforeTheLevelLeaveTheErrorAlone) {
    const ExchangeFailureCase& c = GetParam();
    if (c.failOpen) ScriptFailAt(SCRIPT_OPEN, 1, 0);
    Queue(c.replies);
    EXPECT_EQ(engine_->Open(), 0);
    EXPECT_EQ(engine_->GetScanError(), TARNWICK_ERROR_NONE);
    EXPECT_EQ(Written(), c.sent);
}

// The conversation stops at the first failure: after a refused reset FS 'I' is not sent, and after
// 79 bytes of identity, one too few, no status is requested.
INSTANTIATE_TEST_SUITE_P(
    Exchanges, FsExchangeFailureTest,
    ::testing::Values(ExchangeFailureCase{"PortCannotBeOpened", {}, 1, {}},
                      ExchangeFailureCase{"ResetRefused", {kNakByte}, 0, Esc('@')},
                      ExchangeFailureCase{"IdentityShort", Concat({Bytes{kAckByte}, Bytes(79)}), 0,
                                          Concat({Esc('@'), Fs('I')})}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(FsEngineTest, OpenTwiceSendsNothingTheSecondTimeAndCloseAllowsANewIdentification) {
    OpenWith({});
    EXPECT_EQ(engine_->Open(), 1);
    // OpenWith has reset the script, so anything found here would come from the second Open.
    EXPECT_TRUE(Written().empty());
    engine_->Close();
    EXPECT_EQ(ScriptIsOpen(), 0);
    EXPECT_EQ(ScriptCloseCount(), 1u);
    engine_->Close();  // a second close does nothing
    EXPECT_EQ(ScriptCloseCount(), 1u);
    IdentityFields other;
    other.level = "B5";
    // Close must have dropped the earlier identity: OpenWith queues a full set of answers, and the
    // level in the record changes to that of the new scanner.
    OpenWith(other);
    EXPECT_EQ(+record_.commandLevel, 3u);
}

// A level-1 scanner is not asked for its status; its areas come from the identity, for the
// option unit the caller's record names.
struct LevelOneCase {
    // An input here: the caller sets it in the record before Open, which must leave it as it is.
    std::uint32_t kind;
    std::uint16_t areaCount;
    std::uint32_t optionWidth;
    std::uint32_t optionHeight;
};

class FsLevelOneTest : public FsEngineTest, public ::testing::WithParamInterface<LevelOneCase> {};

// The kind picks which of the identity's option areas is copied: 1100 by 1750 for an ADF and 400
// by 500 for a TPU. With no unit the sizes keep their marker and just the main area counts.
TEST_P(FsLevelOneTest, LevelOneScannerTakesItsAreasFromTheIdentity) {
    const LevelOneCase& c = GetParam();
    IdentityFields identity;
    identity.level = "B3";
    record_.optionKind = c.kind;
    record_.optionWidth = record_.optionHeight = kUntouchedSize;
    // A marker that is neither 0 nor 1, the values Open writes here when it knows the capabilities
    // of an ADF.
    record_.optionCapA = 0x55;
    Queue({kAckByte});
    Queue(IdentityBytes(identity));
    ASSERT_EQ(engine_->Open(), 1);
    EXPECT_EQ(Written(), Concat({Esc('@'), Fs('I')}));
    EXPECT_EQ(+record_.optionKind, c.kind);
    EXPECT_EQ(+record_.areaCount, c.areaCount);
    EXPECT_EQ(+record_.mainWidth, 1200u);
    EXPECT_EQ(+record_.optionWidth, c.optionWidth);
    EXPECT_EQ(+record_.optionHeight, c.optionHeight);
    EXPECT_EQ(+record_.optionCapA, 0x55);  // the unit's capabilities are unknown at level 1
}

INSTANTIATE_TEST_SUITE_P(
    Units, FsLevelOneTest,
    ::testing::Values(LevelOneCase{.kind = TARNWICK_OPTION_ADF, .areaCount = 2, .optionWidth = 1100,
                                   .optionHeight = 1750},
                      LevelOneCase{.kind = TARNWICK_OPTION_TPU, .areaCount = 2, .optionWidth = 400,
                                   .optionHeight = 500},
                      LevelOneCase{.kind = TARNWICK_OPTION_NONE, .areaCount = 1, .optionWidth = kUntouchedSize,
                                   .optionHeight = kUntouchedSize}),
    [](const auto& info) {
        // The cases have no name field, so the test name is made from the kind. GoogleTest needs a
        // different name for each case, so a second case of the same kind would need another
        // suffix.
        const std::uint32_t kind = info.param.kind;
        return std::string(kind == TARNWICK_OPTION_ADF ? "Adf" : kind == TARNWICK_OPTION_TPU ? "Tpu" : "None");
    });

}  // namespace
}  // namespace tarnwick::test
