// A scanner the user may not open: the port library says why instead of "not connected", and
// tells a caller that asks (DDAccessDenied) after the driver found the scanner not ready.
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <memory>

#include "driver_library.h"
#include "scanner_session.h"
#include "usb_port_fixture.h"

namespace tarnwick::usb_test {
namespace {

using PermissionTest = UsbPortFixture;

// Permission denied on the device node: a message that says so, once, however often the
// driver asks; the caller learns it through the driver's stack; and once the node may be opened,
// the port no longer says so. Root opens any node, so as root the test gives up root for good
// (this test has an executable of its own).
TEST_F(PermissionTest, PermissionDeniedIsReportedOnceAndToTheCaller) {
    ASSERT_TRUE(bed_.PlugIn(Plug{}));
    if (geteuid() == 0) {
        // The bed and the configuration folder pass to the user the test becomes, who can then
        // remove them at the end; the node's mode below keeps that user out of it.
        const std::string node = bed_.NodeFile();
        const std::string bed = node.substr(0, node.find("/dev/"));
        ASSERT_EQ(std::system(("chown -R 65534:65534 " + bed + " " + configHome_).c_str()), 0);
        if (setgid(65534) != 0 || setuid(65534) != 0) GTEST_SKIP() << "cannot give up root to meet a permission check";
    }
    ASSERT_EQ(chmod(bed_.NodeFile().c_str(), 0), 0);
    const std::string messages = CaptureStandardError([] {
        DDInit(0, "", "", 0, "");
        EXPECT_NE(DDIsReady(), 0);
        EXPECT_NE(DDOpen(), 0);
        EXPECT_NE(DDIsReady(), 0);
    });
    const std::string said = "permission denied on the USB scanner 1a2b:3c4d at bus 1 device 2";
    const std::size_t first = messages.find(said);
    EXPECT_NE(first, std::string::npos) << messages;
    EXPECT_EQ(messages.find(said, first + 1), std::string::npos) << "reported more than once:\n" << messages;
    EXPECT_EQ(messages.find("not connected"), std::string::npos);
    EXPECT_EQ(DDAccessDenied(), 1);

    // The caller's view: the driver's attach finds the scanner not ready, the port says why.
    std::string error;
    std::unique_ptr<source::ScannerStack> stack = source::ScannerStack::Load("usb", "", error);
    ASSERT_TRUE(stack) << error;
    source::ScannerSession session(stack->Api());
    EXPECT_FALSE(session.Open(error));
    EXPECT_TRUE(stack->PortAccessDenied());

    ASSERT_EQ(chmod(bed_.NodeFile().c_str(), 0666), 0);
    EXPECT_EQ(DDIsReady(), 0);
    EXPECT_EQ(DDAccessDenied(), 0);
    EXPECT_FALSE(stack->PortAccessDenied());
}

}  // namespace
}  // namespace tarnwick::usb_test
