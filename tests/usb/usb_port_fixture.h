// A test over the USB port library: a fresh test bed, TESSPORT_USB naming the test scanner's
// ids, no configuration file, and libusb stopped again at the end (each bed has its own /sys).
#pragma once

#include <gtest/gtest.h>
#include <tessport/tessport.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "temporary_directory.h"
#include "usb_test_bed.h"

namespace tarnwick::usb_test {

class UsbPortFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    // DDRead of exactly `count` bytes; empty when it failed.
    std::vector<std::uint8_t> ReadBytes(std::uint32_t count);

    UsbTestBed bed_;
    test::TemporaryDirectory configDirectory_{"tessport-usb-config."};
    std::string configHome_;  // XDG_CONFIG_HOME: the directory above
};

// What standard error received while `action` ran.
std::string CaptureStandardError(const std::function<void()>& action);

}  // namespace tarnwick::usb_test
