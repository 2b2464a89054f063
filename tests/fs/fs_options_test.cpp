// Option unit control, the status codes, the last error, the set focus and the paper size.
#include "fs_fixture.h"

namespace tarnwick::test {
namespace {

class FsOptionsTest : public FsEngineTest {
protected:
    void SetUp() override {
        FsEngineTest::SetUp();
        OpenWith({});
    }
};

TEST_F(FsOptionsTest, EnableOptionSendsWhatTheUnitUnderstands) {
    struct Case {
        const char* name;
        std::uint32_t kind;
        std::uint8_t capA;
        std::uint32_t value;
        std::uint8_t sent;
    };
    const Case cases[] = {
        {"TPU: on", 1, 1, 5, 1},
        {"TPU: off", 1, 1, 0, 0},
        {"ADF with first capability: as is", 0, 1, 5, 5},
        {"ADF without it: on", 0, 0, 5, 1},
        {"no unit: as is", 2, 0, 5, 5},
        {"only the low byte", 2, 0, 0x1234, 0x34},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptReset();
        record_.optionKind = c.kind;
        record_.optionCapA = c.capA;
        Queue({kAckByte, kAckByte});
        EXPECT_EQ(engine_->EnableOption(c.value), 1);
        EXPECT_EQ(Written(), Concat({Esc('e'), Bytes{c.sent}}));
    }
    ScriptReset();
    Queue({kAckByte, kNakByte});
    EXPECT_EQ(engine_->EnableOption(1), 0);
}

struct StatusCase {
    const char* name;
    std::uint32_t which;
    std::uint8_t main;
    std::uint8_t adf;
    std::uint8_t tpu;
    int code;
};

TEST_F(FsOptionsTest, StatusCodes) {
    const StatusCase cases[] = {
        {"not ready wins over device error, ADF", 0, 0xC0, 0x46, 0x00, 31},
        {"not ready wins over device error, TPU", 1, 0xC0, 0x00, 0x42, 31},
        {"not ready wins over device error, main", 2, 0xC0, 0x00, 0x00, 31},
        {"ADF detail 0x02 wins over 0x04", 0, 0x00, 0x46, 0x00, 15},
        {"ADF detail 0x04 wins over 0x08", 0, 0x00, 0x4C, 0x00, 14},
        {"ADF detail 0x08", 0, 0x00, 0x48, 0x00, 13},
        {"ADF error without detail, device error", 0, 0x80, 0x40, 0x00, 22},
        {"ADF error without detail", 0, 0x00, 0x40, 0x00, 0},
        {"ADF detail without error bit", 0, 0x00, 0x0E, 0x00, 0},
        {"ADF errors are not the TPU's", 1, 0x00, 0x42, 0x00, 0},
        {"TPU detail 0x02", 1, 0x00, 0x00, 0x42, 15},
        {"TPU other detail, device error", 1, 0x80, 0x00, 0x44, 22},
        {"TPU other detail", 1, 0x00, 0x00, 0x44, 0},
        {"main area device error", 2, 0x80, 0x46, 0x42, 22},
        {"main area unit errors are ignored", 2, 0x00, 0x46, 0x42, 0},
        {"other selector, device error", 7, 0x80, 0x46, 0x00, 22},
        {"all well", 0, 0x00, 0x80, 0x80, 0},
    };
    for (const StatusCase& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptReset();
        Queue(StatusBytes(c.main, c.adf, c.tpu));
        std::uint8_t statusByte = 0x5A;
        EXPECT_EQ(engine_->GetOptionStatus(&statusByte, c.which), c.code);
        EXPECT_EQ(statusByte, c.main);
        EXPECT_EQ(Written(), Fs('F'));
        EXPECT_EQ(engine_->GetScanError(), 0);  // the code is returned, not kept
    }
}

TEST_F(FsOptionsTest, UnansweredStatusRequestGives7AndLeavesTheStatusByte) {
    Queue(Bytes(15));
    std::uint8_t statusByte = 0x5A;
    EXPECT_EQ(engine_->GetOptionStatus(&statusByte, 0), 7);
    EXPECT_EQ(statusByte, 0x5A);
    ScriptFailAt(SCRIPT_WRITE, ScriptCallCount(SCRIPT_WRITE) + 1, 0);
    EXPECT_EQ(engine_->GetOptionStatus(nullptr, 0), 7);
}

TEST_F(FsOptionsTest, LastErrorIsKeptUntilAnOperationClearsIt) {
    record_.pixelType = 2;
    record_.imageWidth = 40000;
    engine_->InitAcquire(1, nullptr, &info_);
    EXPECT_EQ(engine_->GetScanError(), 35);
    EXPECT_EQ(engine_->GetScanError(), 35);  // reading does not clear it
    Queue(StatusBytes(0x80));
    EXPECT_EQ(engine_->GetOptionStatus(nullptr, 2), 22);
    EXPECT_EQ(engine_->GetScanError(), 0);  // the status request starts afresh
}

TEST_F(FsOptionsTest, PaperSizeFromEachBitOfTheStatus) {
    struct Size {
        std::uint32_t width;
        std::uint32_t height;
    };
    const Size sizes[] = {{1169, 1654}, {1100, 1700}, {1012, 1433}, {850, 1400}, {827, 1169}, {1169, 827},
                          {850, 1100},  {1100, 850},  {717, 1012},  {1012, 717}, {583, 827},  {827, 583},
                          {725, 1050},  {1050, 725},  {1169, 1700}, {1169, 1700}};
    for (std::uint32_t which : {0u, 2u}) {
        for (int bit = 0; bit < 16; ++bit) {
            SCOPED_TRACE(testing::Message() << "selector " << which << " bit " << bit);
            ScriptReset();
            const std::uint32_t first = 0x8000u >> bit;
            const auto bits = static_cast<std::uint16_t>(first | (first - 1));  // the lower bits set as well
            const Bytes field{static_cast<std::uint8_t>(bits >> 8), static_cast<std::uint8_t>(bits)};
            // The other selector's field holds a different size, which must not be used.
            const Bytes rest = which == 0 ? Concat({field, Bytes{0x80, 0x00}}) : Concat({Bytes{0x80, 0x00}, field});
            Queue(StatusBytes(0, 0, 0, rest));
            std::uint32_t width = 0, height = 0;
            EXPECT_EQ(engine_->GetScanPaperSize(which, &width, &height), 0);
            EXPECT_EQ(width, sizes[bit].width);
            EXPECT_EQ(height, sizes[bit].height);
            EXPECT_EQ(Written(), Fs('F'));
        }
    }
}

TEST_F(FsOptionsTest, PaperSizeEdgeCases) {
    struct Case {
        const char* name;
        std::uint32_t which;
        Bytes rest;  // status bytes 5 to 8
        std::uint32_t width;
        std::uint32_t height;
    };
    const Case cases[] = {
        {"A5 portrait in the ADF", 0, {0x00, 0x20, 0x80, 0x00}, 583, 827},
        {"nothing detected", 0, {0x00, 0x00, 0x80, 0x00}, 1169, 1700},
        {"nothing on the main area", 2, {0x80, 0x00, 0x00, 0x00}, 1169, 1700},
        {"TPU: untouched", 1, {0x80, 0x00, 0x80, 0x00}, 0xAAAA, 0xBBBB},
        {"other selector: default", 9, {0x80, 0x00, 0x80, 0x00}, 1169, 1700},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptReset();
        Queue(StatusBytes(0, 0, 0, c.rest));
        std::uint32_t width = 0xAAAA, height = 0xBBBB;
        EXPECT_EQ(engine_->GetScanPaperSize(c.which, &width, &height), 0);
        EXPECT_EQ(width, c.width);
        EXPECT_EQ(height, c.height);
    }
    ScriptReset();
    std::uint32_t width = 0xAAAA, height = 0xBBBB;
    EXPECT_EQ(engine_->GetScanPaperSize(0, &width, &height), 7);
    EXPECT_EQ(width, 0xAAAAu);
    EXPECT_EQ(height, 0xBBBBu);
}

TEST_F(FsOptionsTest, ManualFocusOnLevelEight) {
    struct Case {
        std::int32_t position;
        std::uint8_t sent;
    };
    for (const Case c : {Case{10, 74}, Case{-20, 44}, Case{0, 64}, Case{-64, 0}}) {
        SCOPED_TRACE(c.position);
        ScriptReset();
        Queue({kAckByte, kAckByte});
        EXPECT_EQ(engine_->SetFocus(0, c.position), c.position);
        EXPECT_EQ(Written(), Concat({Esc('p'), Bytes{c.sent}}));
    }
    ScriptReset();
    Queue({kAckByte, kNakByte});
    EXPECT_EQ(engine_->SetFocus(0, 10), -100);
}

TEST_F(FsOptionsTest, FocusBelowLevelEightSendsNothing) {
    IdentityFields identity;
    identity.level = "B6";
    engine_->Close();
    OpenWith(identity);
    EXPECT_EQ(engine_->SetFocus(0, 10), 10);
    EXPECT_EQ(engine_->SetFocus(1, -3), -3);
    EXPECT_EQ(engine_->SetFocus(0, 0x1FF), -1);  // only the low 8 bits count
    EXPECT_TRUE(Written().empty());
}

}  // namespace
}  // namespace tarnwick::test
