/*
 * Gives each test its own configuration folder and environment for the port library, shuts the
 * library down afterwards, and collects what a call writes to standard error by way of a temporary
 * file.
 */
#include "usb_port_fixture.h"

#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace tarnwick::usb_test {

void UsbPortFixture::SetUp() {
    ASSERT_FALSE(configDirectory_.Path().empty());
    configHome_ = configDirectory_.Path();
    setenv("XDG_CONFIG_HOME", configHome_.c_str(), 1);
    char ids[16];
    std::snprintf(ids, sizeof ids, "%04x:%04x", kVendor, kProduct);
    setenv("TESSPORT_USB", ids, 1);
    // The environment outlives a test, so a timeout set by an earlier one would carry over.
    unsetenv("TESSPORT_USB_TIMEOUT");
}

void UsbPortFixture::TearDown() {
    DDClose(0);
    DDExit();
}

std::vector<std::uint8_t> UsbPortFixture::ReadBytes(std::uint32_t count) {
    std::vector<std::uint8_t> bytes(count);
    if (DDRead(bytes.data(), count) != 0) bytes.clear();
    return bytes;
}

std::string CaptureStandardError(const std::function<void()>& action) {
    // Descriptor 2 itself is swapped, which also catches output that bypasses stderr; the flushes
    // on both sides keep buffered text on its own side.
    std::fflush(stderr);
    char name[] = "/tmp/tessport-usb-stderr.XXXXXX";
    const int file = mkstemp(name);
    const int saved = dup(2);
    dup2(file, 2);
    action();
    std::fflush(stderr);
    dup2(saved, 2);
    close(saved);
    close(file);
    std::ifstream in(name);
    std::ostringstream text;
    text << in.rdbuf();
    unlink(name);
    return text.str();
}

}  // namespace tarnwick::usb_test
