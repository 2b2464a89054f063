// Transfers and claims that fail: each tells the user once in plain words, and an unplugged
// scanner is neither ready nor open afterwards.
#include <cerrno>
#include <ostream>

#include "tarnwick/control_bytes.h"
#include "usb_port_fixture.h"

namespace tarnwick::usb_test {
namespace {

using control_bytes::kEsc;

// Where in the exchange the fault strikes: at the claim, or at the reply to a command.
enum class When { kOpen, kReply };

struct FailureCase {
    const char* name;
    When when;
    Faults faults;  // for kReply: the fault's transfer is counted from the first reply
    bool configured;
    const char* message;
    std::uint8_t address = 2;  // the bed reuses a place's attributes: an odd device gets its own
};

void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class FailureTest : public UsbPortFixture, public ::testing::WithParamInterface<FailureCase> {};

// The k-th IN transfer from now on.
std::uint32_t FromNow(std::uint32_t k, std::uint32_t done) { return k == 0 ? 0 : done + k; }

TEST_P(FailureTest, SaysWhatHappenedOnce) {
    const FailureCase& c = GetParam();
    Plug plug;
    plug.configured = c.configured;
    plug.address = c.address;
    if (c.when == When::kOpen) plug.faults = c.faults;
    ASSERT_TRUE(bed_.PlugIn(plug));
    setenv("TESSPORT_USB_TIMEOUT", "1", 1);
    const std::string messages = CaptureStandardError([&] {
        DDInit(0, "", "", 0, "");
        if (c.when == When::kOpen) {
            EXPECT_NE(DDOpen(), 0);
            return;
        }
        ASSERT_EQ(DDOpen(), 0);
        const std::uint32_t done = bed_.Scanner().InTransfers();
        Faults faults = c.faults;
        faults.unplugAtIn = FromNow(faults.unplugAtIn, done);
        faults.silentAtIn = FromNow(faults.silentAtIn, done);
        faults.ioErrorAtIn = FromNow(faults.ioErrorAtIn, done);
        faults.babbleAtIn = FromNow(faults.babbleAtIn, done);
        faults.stallAtIn = FromNow(faults.stallAtIn, done);
        bed_.Scanner().SetFaults(faults);
        const std::uint8_t identity[] = {kEsc, 'I'};
        ASSERT_EQ(DDWrite(identity, 2), 0);
        EXPECT_TRUE(ReadBytes(16).empty());
    });
    const std::size_t first = messages.find(c.message);
    EXPECT_NE(first, std::string::npos) << messages;
    EXPECT_EQ(messages.find("tessport (usb)", messages.find("tessport (usb)") + 1), std::string::npos)
        << "more than one message:\n" << messages;
}

Faults ClaimFails(int error) {
    Faults faults;
    faults.claimErrno = error;
    return faults;
}

Faults AtFirstReply(std::uint32_t Faults::*fault) {
    Faults faults;
    faults.*fault = 1;
    return faults;
}

INSTANTIATE_TEST_SUITE_P(
    Failures, FailureTest,
    ::testing::Values(
        FailureCase{"overflow", When::kReply, AtFirstReply(&Faults::babbleAtIn), true,
                    "the USB scanner sent more than was asked for (overflow); the read failed"},
        FailureCase{"io_error", When::kReply, AtFirstReply(&Faults::ioErrorAtIn), true,
                    "a USB transfer with the scanner failed (I/O error); the read failed"},
        FailureCase{"unplugged", When::kReply, AtFirstReply(&Faults::unplugAtIn), true,
                    "the USB scanner was unplugged; the read failed"},
        FailureCase{"timeout", When::kReply, AtFirstReply(&Faults::silentAtIn), true,
                    "the USB scanner sent nothing for 1 s; the read failed"},
        FailureCase{"stall", When::kReply, AtFirstReply(&Faults::stallAtIn), true, "the USB scanner stalled"},
        FailureCase{"busy", When::kOpen, ClaimFails(EBUSY), true, "is in use by another program"},
        FailureCase{"claim_refused", When::kOpen, ClaimFails(EIO), true, "could not be claimed (LIBUSB_ERROR_OTHER)"},
        FailureCase{"unconfigured", When::kOpen, Faults{}, false, "has no active configuration", 12}),
    [](const auto& info) { return std::string(info.param.name); });

using UnplugTest = UsbPortFixture;

// Pulled out in the middle of a reply: the port closes itself, so the caller that asks again
// learns that the scanner is gone before it calls DDClose.
TEST_F(UnplugTest, PortIsNeitherReadyNorOpenAfterTheUnplug) {
    ASSERT_TRUE(bed_.PlugIn(Plug{}));
    DDInit(0, "", "", 0, "");
    ASSERT_EQ(DDOpen(), 0);
    Faults faults;
    faults.unplugAtIn = bed_.Scanner().InTransfers() + 1;
    bed_.Scanner().SetFaults(faults);
    const std::uint8_t identity[] = {kEsc, 'I'};
    ASSERT_EQ(DDWrite(identity, 2), 0);
    EXPECT_TRUE(ReadBytes(16).empty());
    bed_.Unplug();
    EXPECT_NE(DDIsReady(), 0);
    EXPECT_NE(DDWrite(identity, 2), 0);
    EXPECT_TRUE(ReadBytes(1).empty());
}

}  // namespace
}  // namespace tarnwick::usb_test
