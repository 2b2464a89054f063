// What the WinUSB port's tests share: a simulated bus emptied for each test, TESSPORT_USB
// naming the test scanner's ids, and standard error captured.
#pragma once

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "simulated_winusb.h"

namespace tarnwick::winusb_test {

void SetEnvironment(const std::string& name, const std::string& value);
void UnsetEnvironment(const std::string& name);
// What standard error received while `action` ran.
std::string CaptureStandardError(const std::function<void()>& action);
// "vvvv:pppp" of the test scanner.
std::string TestIds();

class WinUsbFixture : public ::testing::Test {
protected:
    void SetUp() override;
    void TearDown() override;

    SimulatedBus& bus_ = SimulatedBus::Instance();
};

}  // namespace tarnwick::winusb_test
