// The exports through the real loader: attach, detach, close modes and the refusals of
// exports that have nothing to work on.
#include <gtest/gtest.h>

#include <cstring>

#include "driver_loader.h"
#include "wire.h"

namespace tarnwick::test {
namespace {

class ExportsTest : public ::testing::Test {
protected:
    void SetUp() override { ScriptReset(); }

    // Loads the driver with a scanner that answers the probe as an ESC scanner.
    void LoadWithEscScanner() {
        Queue(ReplyBytes(0x00, Bytes(12)));
        ASSERT_TRUE(driver_.Load()) << driver_.LoadError();
        ScriptReset();  // what follows is the test's own conversation
    }

    LoadedDriver driver_;
};

TEST_F(ExportsTest, ProbeSendsOneIdentityRequestAndClosesThePortAgain) {
    Queue(ReplyBytes(0x02, Bytes(12)));
    ASSERT_TRUE(driver_.Load()) << driver_.LoadError();
    EXPECT_EQ(Written(), Esc('I'));
    EXPECT_EQ(ScriptIsOpen(), 0);
    EXPECT_EQ(ScriptCloseCount(), 1u);
}

TEST_F(ExportsTest, SwitchedOffScannerStillLetsTheLibraryLoad) {
    ScriptFailAt(SCRIPT_WRITE, 1, 1);
    ASSERT_TRUE(driver_.Load()) << driver_.LoadError();
    EXPECT_EQ(driver_.GetScanError(), 0);
}

TEST_F(ExportsTest, PortNotReadyRefusesTheAttach) {
    ScriptSetReady(1);
#ifdef _WIN32
    // DllMain answers FALSE: the DLL does not load at all.
    EXPECT_FALSE(driver_.Load());
#else
    // A shared object cannot refuse its load; it stays inert instead.
    ASSERT_TRUE(driver_.Load()) << driver_.LoadError();
    ScannerRecord record{};
    EXPECT_EQ(driver_.OpenScanner(&record), 0);
    EXPECT_EQ(driver_.Reset(), 0);
    EXPECT_EQ(driver_.GetScanError(), 0);
    EXPECT_EQ(ScriptCallCount(SCRIPT_WRITE), 0u);
#endif
    EXPECT_EQ(ScriptCallCount(SCRIPT_OPEN), 0u);
}

TEST_F(ExportsTest, CloseWithModeLowByteThreeUnloadsTheDriverForGood) {
    LoadWithEscScanner();
    driver_.CloseScanner(0x103);
    Queue({kAckByte});
    EXPECT_EQ(driver_.Reset(), 0);
    EXPECT_EQ(driver_.Feed(0), 0);
    EXPECT_EQ(driver_.GetScanError(), 0);
    EXPECT_TRUE(Written().empty());
    driver_.CloseScanner(3);  // harmless a second time
    EXPECT_EQ(driver_.GetScanError(), 0);
}

TEST_F(ExportsTest, CloseWithOtherModesKeepsTheEngine) {
    LoadWithEscScanner();
    for (std::uint32_t mode : {0u, 1u, 2u, 0x104u}) {
        driver_.CloseScanner(mode);
        Queue({kAckByte});
        EXPECT_EQ(driver_.Reset(), 1) << mode;
    }
    EXPECT_EQ(Written(), Concat({Esc('@'), Esc('@'), Esc('@'), Esc('@')}));
}

TEST_F(ExportsTest, PaperExportsIgnoreTheirArgumentAndAnswerOneOrZero) {
    LoadWithEscScanner();
    Queue({kAckByte});
    EXPECT_EQ(driver_.Feed(0xDEADBEEF), 1);
    EXPECT_EQ(driver_.Feed(7), 0);  // a fed sheet must be scanned first
    EXPECT_EQ(driver_.Eject(0xFFFFFFFF), 0);
    Queue({0x41});
    EXPECT_EQ(driver_.Reset(), 0);
    EXPECT_EQ(Written(), (Bytes{0x19, 0x1B, '@'}));
}

TEST_F(ExportsTest, ExportsWithoutARecordRefuseAndTouchNothing) {
    LoadWithEscScanner();
    AcquireInfo info;
    std::memset(&info, 0xA5, sizeof info);
    AcquireInfo untouched = info;
    std::uint8_t buffer[64];
    std::uint32_t width = 11, height = 22;
    EXPECT_EQ(driver_.OpenScanner(nullptr), 0);
    EXPECT_EQ(driver_.InitAcquire(1, nullptr, &info), 0);
    EXPECT_EQ(driver_.AcquireImage(buffer, sizeof buffer, &info), 0);
    EXPECT_EQ(driver_.AbortScan(), 0);
    EXPECT_EQ(driver_.EnableOption(1), 0);
    EXPECT_EQ(driver_.SetFocus(0, 10), -100);
    EXPECT_EQ(driver_.GetOptionStatus(0), 7);
    EXPECT_EQ(driver_.GetScanPaperSize(2, &width, &height), 7);
    EXPECT_EQ(std::memcmp(&info, &untouched, sizeof info), 0);
    EXPECT_EQ(width, 11u);
    EXPECT_EQ(height, 22u);
    EXPECT_TRUE(Written().empty());
}

TEST_F(ExportsTest, ExportsAfterUnloadRefuseAndTouchNothing) {
    LoadWithEscScanner();
    driver_.CloseScanner(3);
    ScannerRecord record{};
    AcquireInfo info{};
    std::uint32_t width = 11, height = 22;
    EXPECT_EQ(driver_.OpenScanner(&record), 0);
    EXPECT_EQ(driver_.InitAcquire(1, nullptr, &info), 0);
    EXPECT_EQ(driver_.AbortScan(), 0);
    EXPECT_EQ(driver_.GetOptionStatus(2), 7);
    EXPECT_EQ(driver_.GetScanPaperSize(2, &width, &height), 7);
    EXPECT_EQ(driver_.SetFocus(1, 0), -100);
    EXPECT_EQ(width, 11u);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(ScriptCallCount(SCRIPT_OPEN), 0u);
}

}  // namespace
}  // namespace tarnwick::test
