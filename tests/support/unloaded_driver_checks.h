// What a caller sees of a driver that PMCloseScanner(3) has unloaded: every export refuses with
// its failure value and touches nothing of the caller's, and a second unload is harmless.
#pragma once

#include <gtest/gtest.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include "driver_loader.h"

namespace tarnwick::test {

inline std::vector<std::uint8_t> CopyOfBytes(const void* memory, std::size_t size) {
    const auto* bytes = static_cast<const std::uint8_t*>(memory);
    return std::vector<std::uint8_t>(bytes, bytes + size);
}

// Calls every export of the unloaded driver with the caller's record, AcquireInfo and buffer.
inline void ExpectExportsRefuseAfterUnload(LoadedDriver& driver, ScannerRecord& record, AcquireInfo& info,
                                           std::uint8_t* buffer, std::uint32_t length) {
    const std::vector<std::uint8_t> recordBefore = CopyOfBytes(&record, sizeof record);
    const std::vector<std::uint8_t> infoBefore = CopyOfBytes(&info, sizeof info);
    const std::vector<std::uint8_t> bufferBefore = CopyOfBytes(buffer, length);
    std::uint32_t width = 0xDEADu;
    std::uint32_t height = 0xBEEFu;
    EXPECT_EQ(driver.GetScanError(), TARNWICK_ERROR_NONE);
    EXPECT_EQ(driver.OpenScanner(&record), 0);
    EXPECT_EQ(driver.InitAcquire(TARNWICK_LAYOUT_TOP_DOWN_RGB, nullptr, &info), 0);
    EXPECT_EQ(driver.AcquireImage(buffer, length, &info), 0);
    EXPECT_EQ(driver.AbortScan(), 0);
    EXPECT_EQ(driver.GetOptionStatus(0), TARNWICK_ERROR_STATUS_REQUEST);
    EXPECT_EQ(driver.EnableOption(1), 0);
    EXPECT_EQ(driver.SetFocus(0, 10), -100);
    EXPECT_EQ(driver.GetScanPaperSize(2, &width, &height), TARNWICK_ERROR_STATUS_REQUEST);
    EXPECT_EQ(driver.Feed(0), 0);
    EXPECT_EQ(driver.Eject(0), 0);
    EXPECT_EQ(driver.Reset(), 0);
    driver.CloseScanner(3);  // a second unload is harmless
    EXPECT_EQ(driver.GetScanError(), TARNWICK_ERROR_NONE);
    EXPECT_EQ(width, 0xDEADu);
    EXPECT_EQ(height, 0xBEEFu);
    EXPECT_EQ(CopyOfBytes(&record, sizeof record), recordBefore);
    EXPECT_EQ(CopyOfBytes(&info, sizeof info), infoBefore);
    EXPECT_EQ(CopyOfBytes(buffer, length), bufferBefore);
}

}  // namespace tarnwick::test
