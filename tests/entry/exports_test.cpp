// The exports through the real loader: attach, detach, close modes and the refusals of
// exports that have nothing to work on.
#include <gtest/gtest.h>

#include <cstring>

#include "driver_loader.h"
#include "unloaded_driver_checks.h"
#include "wire.h"

namespace tarnwick::test {
namespace {

class ExportsTest : public ::testing::Test {
protected:
    // The driver is not loaded here: the probe runs during Load, so a test queues its replies or
    // sets its failures first.
    void SetUp() override { ScriptReset(); }

    // Loads the driver with a scanner that answers the probe as an ESC scanner.
    void LoadWithEscScanner() {
        // Status 0x00 lacks bit 0x02, which would mark an FS scanner. The ASSERT below ends only
        // this helper, so the calling test goes on after a failed load.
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
    // A count of 1 shows that the port was closed after use; the closed state alone would also fit
    // a port that was not opened.
    EXPECT_EQ(ScriptCloseCount(), 1u);
}

TEST_F(ExportsTest, SwitchedOffScannerStillLetsTheLibraryLoad) {
    // The first write is the identity request. Its failure neither stops the load nor shows up in
    // GetScanError.
    ScriptFailAt(SCRIPT_WRITE, 1, 1);
    ASSERT_TRUE(driver_.Load()) << driver_.LoadError();
    EXPECT_EQ(driver_.GetScanError(), TARNWICK_ERROR_NONE);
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
    EXPECT_EQ(driver_.GetScanError(), TARNWICK_ERROR_NONE);
    EXPECT_EQ(ScriptCallCount(SCRIPT_WRITE), 0u);
#endif
    EXPECT_EQ(ScriptCallCount(SCRIPT_OPEN), 0u);
}

TEST_F(ExportsTest, CloseWithModeLowByteThreeUnloadsTheDriverForGood) {
    LoadWithEscScanner();
    // Only the low byte of the mode counts: 0x103 & 0xFF is 3, the mode that unloads.
    driver_.CloseScanner(0x103);
    // With an ACK waiting, a live engine would answer 1 to Reset, so the 0 shows that the engine
    // is gone.
    Queue({kAckByte});
    EXPECT_EQ(driver_.Reset(), 0);
    EXPECT_EQ(driver_.Feed(0), 0);
    EXPECT_EQ(driver_.GetScanError(), TARNWICK_ERROR_NONE);
    EXPECT_TRUE(Written().empty());
    driver_.CloseScanner(3);  // harmless a second time
    EXPECT_EQ(driver_.GetScanError(), TARNWICK_ERROR_NONE);
}

TEST_F(ExportsTest, CloseWithOtherModesKeepsTheEngine) {
    LoadWithEscScanner();
    // 0x104 has low byte 4, so it must not unload either. Each round queues its own ACK, and the
    // Reset can answer 1 only if the engine survived the close.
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
    // 0x41 is not an ACK, so Reset answers 0 although its bytes go out. The refused feed and eject
    // send nothing, which is why 0x19 appears once and no eject byte follows.
    Queue({0x41});
    EXPECT_EQ(driver_.Reset(), 0);
    EXPECT_EQ(Written(), (Bytes{0x19, 0x1B, '@'}));
}

TEST_F(ExportsTest, ExportsWithoutARecordRefuseAndTouchNothing) {
    LoadWithEscScanner();
    AcquireInfo info;
    // The pattern makes a write to info show up in the comparison below, a write of zeros
    // included.
    std::memset(&info, 0xA5, sizeof info);
    AcquireInfo untouched = info;
    std::uint8_t buffer[64];
    std::uint32_t width = 11, height = 22;
    EXPECT_EQ(driver_.OpenScanner(nullptr), 0);
    EXPECT_EQ(driver_.InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info), 0);
    EXPECT_EQ(driver_.AcquireImage(buffer, sizeof buffer, &info), 0);
    EXPECT_EQ(driver_.AbortScan(), 0);
    EXPECT_EQ(driver_.EnableOption(1), 0);
    // SetFocus refuses with -100 and the two queries after it with 7, so a caller cannot test
    // every export against 0.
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
    // A real record is passed this time, so the refusal comes from the unload and not from a null
    // argument.
    ScannerRecord record{};
    AcquireInfo info{};
    std::uint32_t width = 11, height = 22;
    EXPECT_EQ(driver_.OpenScanner(&record), 0);
    EXPECT_EQ(driver_.InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info), 0);
    EXPECT_EQ(driver_.AbortScan(), 0);
    EXPECT_EQ(driver_.GetOptionStatus(2), 7);
    EXPECT_EQ(driver_.GetScanPaperSize(2, &width, &height), 7);
    EXPECT_EQ(driver_.SetFocus(1, 0), -100);
    EXPECT_EQ(width, 11u);
    std::uint8_t buffer[64];
    std::memset(buffer, 0xEE, sizeof buffer);
    ExpectExportsRefuseAfterUnload(driver_, record, info, buffer, sizeof buffer);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(ScriptCallCount(SCRIPT_OPEN), 0u);
}

#ifdef _WIN32
// Calls fn with argumentCount zero arguments and returns how many argument bytes the callee
// removed from the stack (__stdcall: all of them).
int ArgumentBytesPopped(void* fn, int argumentCount) {
    // ESI keeps the stack pointer from before the pushes, and the callee must preserve that
    // register under the x86 calling conventions. The operands may be addressed relative to ESP,
    // so the inputs are loaded before ESP moves and left is stored after it is restored. With 3
    // arguments, a callee that pops 12 bytes leaves 0 and the result is 12; one that pops nothing
    // leaves 12 and the result is 0.
    int left = 0;
    __asm__ volatile(
        "movl %%esp, %%esi\n\t"
        "movl %1, %%eax\n\t"
        "movl %2, %%ecx\n\t"
        "1:\n\t"
        "testl %%ecx, %%ecx\n\t"
        "jz 2f\n\t"
        "pushl $0\n\t"
        "decl %%ecx\n\t"
        "jmp 1b\n\t"
        "2:\n\t"
        "call *%%eax\n\t"
        "movl %%esi, %%ecx\n\t"
        "subl %%esp, %%ecx\n\t"
        "movl %%esi, %%esp\n\t"
        "movl %%ecx, %0\n\t"
        : "=m"(left)
        : "m"(fn), "m"(argumentCount)
        : "eax", "ecx", "edx", "esi", "memory", "cc");
    return argumentCount * 4 - left;
}

TEST_F(ExportsTest, EveryExportPopsExactlyItsArgumentBytes) {
    LoadWithEscScanner();  // no record installed: zero arguments are refused harmlessly
    struct Case {
        const char* name;
        void* fn;
        int arguments;
    };
    // PMFeed and PMReset do reach the engine, but no answer is queued, so they fail, and the
    // return values are not looked at. PMCloseScanner gets mode 0, which keeps the driver loaded.
    const Case cases[] = {
        {"PMOpenScanner", reinterpret_cast<void*>(driver_.OpenScanner), 1},
        {"PMGetScanError", reinterpret_cast<void*>(driver_.GetScanError), 0},
        {"PMInitAcquire", reinterpret_cast<void*>(driver_.InitAcquire), 3},
        {"PMAcquireImage", reinterpret_cast<void*>(driver_.AcquireImage), 3},
        {"PMAbortScan", reinterpret_cast<void*>(driver_.AbortScan), 0},
        {"PMGetOptionStatus", reinterpret_cast<void*>(driver_.GetOptionStatus), 1},
        {"PMEnableOption", reinterpret_cast<void*>(driver_.EnableOption), 1},
        {"PMSetFocus", reinterpret_cast<void*>(driver_.SetFocus), 2},
        {"PMGetScanPaperSize", reinterpret_cast<void*>(driver_.GetScanPaperSize), 3},
        {"PMFeed", reinterpret_cast<void*>(driver_.Feed), 1},
        {"PMEject", reinterpret_cast<void*>(driver_.Eject), 1},
        {"PMReset", reinterpret_cast<void*>(driver_.Reset), 0},
        {"PMCloseScanner", reinterpret_cast<void*>(driver_.CloseScanner), 1},
    };
    for (const Case& c : cases) EXPECT_EQ(ArgumentBytesPopped(c.fn, c.arguments), c.arguments * 4) << c.name;
}
#endif

}  // namespace
}  // namespace tarnwick::test
