// The ESC engine behind the real exports, loaded as a data source loads the driver.
#include <gtest/gtest.h>

#include "driver_loader.h"
#include "esc_wire.h"

namespace tarnwick::test {
namespace {

TEST(EscExports, SecondOpenScannerReplacesTheRecordForEveryLaterOperation) {
    ScriptReset();
    Queue(ReplyBytes(0x00, Bytes(12)));  // the probe: no FS command set
    LoadedDriver driver;
    ASSERT_TRUE(driver.Load()) << driver.LoadError();
    ScriptReset();

    ScannerRecord first{};
    Queue(OpenReplies(ScannerSetup{}));
    ASSERT_EQ(driver.OpenScanner(&first), 1);
    EXPECT_EQ(Value(first.commandLevel), 8u);
    EXPECT_EQ(Value(first.engineKind), 2);
    EXPECT_EQ(Written(), OpenWire(true));

    // Already open: nothing is sent and the new record is not filled in...
    ScannerRecord second{};
    second.commandLevel = 7;
    second.optionKind = 1;
    second.pixelType = TARNWICK_PIXEL_RGB24;
    second.imageWidth = 100;
    second.imageHeight = 10;
    ScriptReset();
    ASSERT_EQ(driver.OpenScanner(&second), 1);
    EXPECT_TRUE(Written().empty());
    EXPECT_EQ(Value(second.engineKind), 0);

    // ...but every later operation reads it.
    EXPECT_EQ(driver.SetFocus(0, 10), 10);  // its level 7 has no focus command
    EXPECT_TRUE(Written().empty());
    AcquireInfo info{};
    EXPECT_EQ(driver.InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info), 64270 / (300 + 60));
    EXPECT_EQ(Value(info.bytesPerLine), 300u);
    EXPECT_EQ(Value(info.imageLines), 10u);
    Queue(Acks(2));
    EXPECT_EQ(driver.EnableOption(2), 1);  // a TPU knows only on and off
    EXPECT_EQ(Written(), Concat({Esc('e'), Bytes{1}}));

    // Closed and opened again, the scanner is identified into the new record.
    driver.CloseScanner(0);
    ScriptReset();
    Queue(OpenReplies(ScannerSetup{}));
    ASSERT_EQ(driver.OpenScanner(&second), 1);
    EXPECT_EQ(Value(second.commandLevel), 8u);
    EXPECT_EQ(Value(second.engineKind), 2);
    EXPECT_EQ(driver.GetScanError(), TARNWICK_ERROR_NONE);
    driver.CloseScanner(3);
}

}  // namespace
}  // namespace tarnwick::test
