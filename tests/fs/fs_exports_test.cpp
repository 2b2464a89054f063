// The FS engine behind the real exports: a scanner whose identity reply carries the FS bit
// gets it at load, and PMOpenScanner then speaks FS.
#include <gtest/gtest.h>

#include <vector>

#include "driver_loader.h"
#include "fs_wire.h"

namespace tarnwick::test {
namespace {

TEST(FsExports, ProbeAnsweredWithTheFsBitOpensAnFsScanner) {
    ScriptReset();
    Queue(ReplyBytes(0x02, Bytes(12)));
    LoadedDriver driver;
    ASSERT_TRUE(driver.Load()) << driver.LoadError();
    ScriptReset();

    IdentityFields identity;
    identity.basicResolution = 100;
    identity.main = {1000, 1000};
    Queue({kAckByte});
    Queue(IdentityBytes(identity));
    Queue(StatusBytes(0x00, 0x00, 0x80));
    ScannerRecord record{};
    ASSERT_EQ(driver.OpenScanner(&record), 1);
    EXPECT_EQ(+record.engineKind, 3);
    EXPECT_EQ(+record.commandLevel, 8u);
    EXPECT_EQ(+record.optionKind, 1u);
    EXPECT_EQ(Written(), Concat({Esc('@'), Fs('I'), Fs('F')}));

    // One grey line of 8 pixels through PMInitAcquire and PMAcquireImage.
    record.pixelType = TARNWICK_PIXEL_GRAY8;
    record.resolution = 100;
    record.zoomPercent = 100;
    record.imageWidth = 8;
    record.imageHeight = 1;
    alignas(4) AcquireInfo info{};
    driver.InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info);
    ASSERT_EQ(info.status, TARNWICK_ACQUIRE_OK);
    EXPECT_EQ(info.bytesPerLine, 8u);
    const Bytes line{1, 2, 3, 4, 5, 6, 7, 8};
    Queue({kAckByte, kAckByte});
    Queue(StartReply(0x00, 0, 0, 8));
    Queue(Block(line));
    std::vector<std::uint8_t> buffer(8);
    info.status = TARNWICK_ACQUIRE_LARGE_BUFFER;
    driver.AcquireImage(buffer.data(), 8, &info);
    EXPECT_EQ(info.status, TARNWICK_ACQUIRE_OK);
    EXPECT_EQ(info.pageComplete, 1u);
    EXPECT_EQ(Bytes(buffer.begin(), buffer.end()), line);
    EXPECT_EQ(driver.GetScanError(), TARNWICK_ERROR_NONE);
    driver.CloseScanner(3);
}

}  // namespace
}  // namespace tarnwick::test
