// Opening an FS scanner: reset, FS 'I', FS 'F' and what lands in the record.
#include <cstring>
#include <string>

#include "fs_fixture.h"

namespace tarnwick::test {
namespace {

const Bytes kOpenWithStatus = Concat({Esc('@'), Fs('I'), Fs('F')});

struct LevelCase {
    const char* level;
    std::uint32_t number;
    std::uint16_t levelClass;
    std::uint16_t halftoneCount;
    bool asksStatus;
};

TEST_F(FsEngineTest, OpenFillsTheRecordForEveryLevel) {
    const LevelCase cases[] = {
        {"B3", 1, 4, 4, false}, {"B4", 2, 5, 8, true}, {"B5", 3, 5, 9, true},
        {"B6", 6, 6, 10, true}, {"B7", 7, 6, 10, true}, {"B8", 8, 6, 10, true},
    };
    for (const LevelCase& c : cases) {
        SCOPED_TRACE(c.level);
        engine_->Close();
        ScriptReset();
        record_ = ScannerRecord{};
        record_.optionKind = TARNWICK_OPTION_NONE;
        record_.areaSelect = 7;
        IdentityFields identity;
        identity.level = c.level;
        Queue({kAckByte});
        Queue(IdentityBytes(identity));
        if (c.asksStatus) Queue(StatusBytes(0));
        ASSERT_EQ(engine_->Open(), 1);
        EXPECT_EQ(Written(), c.asksStatus ? kOpenWithStatus : Concat({Esc('@'), Fs('I')}));
        EXPECT_EQ(ScriptPendingReply(), 0u);
        EXPECT_EQ(+record_.commandLevel, c.number);
        EXPECT_EQ(std::string(record_.levelString), c.level);
        EXPECT_EQ(+record_.levelClass, c.levelClass);
        EXPECT_EQ(+record_.halftoneCount, c.halftoneCount);
        EXPECT_EQ(+record_.engineKind, 3);
        EXPECT_EQ(+record_.lowResolution, 100);   // 2 x 50
        EXPECT_EQ(+record_.highResolution, 400);  // the basic resolution
        EXPECT_EQ(+record_.resolutionHalf, 400);  // 801 >> 1
        EXPECT_EQ(+record_.mainWidth, 1200u);     // 4800 pixels at 400 dpi: 12.00 in
        EXPECT_EQ(+record_.mainHeight, 1700u);
        EXPECT_EQ(+record_.areaCount, 1);
        EXPECT_EQ(+record_.areaSelect, 0);
        EXPECT_EQ(+record_.fixedValueA, 1);
        EXPECT_EQ(+record_.fixedValueB, 50);
        EXPECT_EQ(+record_.fixedValueC, 200);
        EXPECT_EQ(std::memcmp(record_.modelCode, "VARDO  ", 8), 0);
        EXPECT_EQ(std::memcmp(record_.modelName, "SCANNER GT-1000 ", 17), 0);
    }
}

struct OptionCase {
    const char* name;
    std::uint8_t adfStatus;
    std::uint8_t tpuStatus;
    std::uint8_t capabilities;
    std::uint32_t kind;
    std::uint16_t areaCount;
    std::uint32_t optionWidth;  // 1/100 in; 0xAAAAAAAA: untouched
    std::uint32_t optionHeight;
    std::uint8_t capA;  // 0xAA: untouched
    std::uint8_t capB;
};

TEST_F(FsEngineTest, OpenFindsTheOptionUnit) {
    const OptionCase cases[] = {
        {"none", 0x00, 0x00, 0x30, 2, 1, 0xAAAAAAAA, 0xAAAAAAAA, 0xAA, 0xAA},
        {"ADF", 0x80, 0x00, 0x00, 0, 2, 1100, 1750, 0, 0},
        {"ADF first capability", 0x80, 0x00, 0x20, 0, 2, 1100, 1750, 1, 0},
        {"ADF both capabilities", 0x80, 0x00, 0x30, 0, 2, 1100, 1750, 1, 1},
        {"ADF second capability alone", 0x80, 0x00, 0x10, 0, 2, 1100, 1750, 0, 0},
        {"TPU", 0x00, 0x80, 0x30, 1, 2, 400, 500, 0xAA, 0xAA},
        {"ADF wins over TPU", 0x80, 0x80, 0x00, 0, 2, 1100, 1750, 0, 0},
        {"error bits alone are no unit", 0x7F, 0x7F, 0x00, 2, 1, 0xAAAAAAAA, 0xAAAAAAAA, 0xAA, 0xAA},
    };
    for (const OptionCase& c : cases) {
        SCOPED_TRACE(c.name);
        engine_->Close();
        ScriptReset();
        record_ = ScannerRecord{};
        record_.optionKind = 9;
        record_.optionWidth = record_.optionHeight = 0xAAAAAAAA;
        record_.optionCapA = record_.optionCapB = 0xAA;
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
}

TEST_F(FsEngineTest, ModelNameAndCode) {
    struct Case {
        std::string model;
        const char* code;
        const char* name;  // 17 bytes compared
    };
    const Case cases[] = {
        {"SCANNER TQ-5800X", "MOSKARD", "SCANNER TQ-5800X"},
        {"SCANNER TQ-71200", "MOSKARD", "SCANNER TQ-71200"},
        {"SCANNER TQ-5800", "VARDO  ", "SCANNER TQ-5800 "},
        {"scanner tq-5800x", "VARDO  ", "scanner tq-5800x"},
        {std::string("TQ\0-5800X", 9), "VARDO  ", "TQ              "},
        {"", "VARDO  ", "\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0\0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.model);
        engine_->Close();
        ScriptReset();
        std::memset(record_.modelName, 'x', sizeof record_.modelName);
        IdentityFields identity;
        identity.model = c.model;
        OpenWith(identity);
        EXPECT_EQ(std::memcmp(record_.modelCode, c.code, 8), 0);
        EXPECT_EQ(std::memcmp(record_.modelName, c.name, 17), 0);
    }
}

TEST_F(FsEngineTest, UnservedScannersAreRefusedWithError10) {
    IdentityFields noResolution;
    noResolution.basicResolution = 0;
    struct Case {
        const char* name;
        IdentityFields identity;
    };
    const Case cases[] = {{"B2", {"B2"}}, {"C8", {"C8"}}, {"B9", {"B9"}}, {"no basic resolution", noResolution}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptReset();
        Queue({kAckByte});
        Queue(IdentityBytes(c.identity));
        Queue(StatusBytes(0));
        EXPECT_EQ(engine_->Open(), 0);
        EXPECT_EQ(engine_->GetScanError(), 10);
        EXPECT_EQ(Written(), Concat({Esc('@'), Fs('I')}));  // no status request
        EXPECT_TRUE(port_->IsOpen());                        // the port stays open
        EXPECT_EQ(ScriptCloseCount(), 0u);
    }
}

TEST_F(FsEngineTest, FailedStatusRequestGivesError7) {
    Queue({kAckByte});
    Queue(IdentityBytes({}));
    Queue(Bytes(15));  // one byte short
    EXPECT_EQ(engine_->Open(), 0);
    EXPECT_EQ(engine_->GetScanError(), 7);
    EXPECT_EQ(Written(), kOpenWithStatus);
}

TEST_F(FsEngineTest, ExchangeFailuresBeforeTheLevelLeaveTheErrorAlone) {
    struct Case {
        const char* name;
        Bytes replies;
        int failOpen;
        Bytes sent;
    };
    const Case cases[] = {
        {"port cannot be opened", {}, 1, {}},
        {"reset refused", {kNakByte}, 0, Esc('@')},
        {"identity short", Concat({Bytes{kAckByte}, Bytes(79)}), 0, Concat({Esc('@'), Fs('I')})},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptReset();
        if (c.failOpen) ScriptFailAt(SCRIPT_OPEN, 1, 0);
        Queue(c.replies);
        EXPECT_EQ(engine_->Open(), 0);
        EXPECT_EQ(engine_->GetScanError(), 0);
        EXPECT_EQ(Written(), c.sent);
    }
}

TEST_F(FsEngineTest, OpenTwiceSendsNothingTheSecondTimeAndCloseAllowsANewIdentification) {
    OpenWith({});
    EXPECT_EQ(engine_->Open(), 1);
    EXPECT_TRUE(Written().empty());
    engine_->Close();
    EXPECT_EQ(ScriptIsOpen(), 0);
    EXPECT_EQ(ScriptCloseCount(), 1u);
    engine_->Close();  // a second close does nothing
    EXPECT_EQ(ScriptCloseCount(), 1u);
    IdentityFields other;
    other.level = "B5";
    OpenWith(other);
    EXPECT_EQ(+record_.commandLevel, 3u);
}

// A level-1 scanner is not asked for its status; its areas come from the identity, for the
// option unit the caller's record names.
TEST_F(FsEngineTest, LevelOneScannerTakesItsAreasFromTheIdentity) {
    struct Case {
        std::uint32_t kind;
        std::uint16_t areaCount;
        std::uint32_t optionWidth;
        std::uint32_t optionHeight;
    };
    const Case cases[] = {{0, 2, 1100, 1750}, {1, 2, 400, 500}, {2, 1, 0xAAAAAAAA, 0xAAAAAAAA}};
    IdentityFields identity;
    identity.level = "B3";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        engine_->Close();
        ScriptReset();
        record_.optionKind = c.kind;
        record_.optionWidth = record_.optionHeight = 0xAAAAAAAA;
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
}

}  // namespace
}  // namespace tarnwick::test
