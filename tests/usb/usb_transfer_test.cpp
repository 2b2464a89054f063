// The port library's DD functions against the simulated scanner on emulated USB: every byte the
// host reads equals what the same conversation gives straight from the simulator, however the
// scanner cuts its replies into packets and however the host slices its reads.
#include <libusb.h>

#include <array>
#include <ostream>

#include "port_session.h"
#include "tarnwick/control_bytes.h"
#include "usb_port_fixture.h"

namespace tarnwick::usb_test {
namespace {

using control_bytes::kAck;
using control_bytes::kEsc;

// Host writes of an ESC conversation: reset, identity, status, a 200 x 30 window in blocks of
// ten lines, the scan and the ACKs that ask for its next blocks.
const std::vector<std::vector<std::uint8_t>> kConversation = {
    {kEsc, '@'}, {kEsc, 'I'}, {kEsc, 'f'}, {kEsc, 'A'}, {0, 0, 0, 0, 200, 0, 30, 0}, {kEsc, 'd'}, {10},
    {kEsc, 'G'}, {kAck},      {kAck}};

// Read sizes the host cycles through: single bytes, around one packet of either size, odd ones.
constexpr std::array<std::uint32_t, 9> kReadSizes = {1, 3, 64, 65, 511, 512, 513, 7, 1500};

struct FramingCase {
    const char* name;
    Framing framing;
    const char* timeoutSeconds = nullptr;  // TESSPORT_USB_TIMEOUT; null: the default
    bool wholeReplies = false;             // each reply in one read, not in slices
};

void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }

class FramingTest : public UsbPortFixture, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(FramingTest, EveryByteAsStraightFromTheSimulator) {
    Plug plug;
    plug.framing = GetParam().framing;
    if (GetParam().timeoutSeconds != nullptr) setenv("TESSPORT_USB_TIMEOUT", GetParam().timeoutSeconds, 1);
    ASSERT_TRUE(bed_.PlugIn(plug));
    std::string error;
    const auto twin = tessport_sim::MakeDevice(plug.profile, error);
    ASSERT_TRUE(twin && twin->Open()) << error;

    DDInit(0, "", "", 0, "");
    ASSERT_EQ(DDIsReady(), 0);
    ASSERT_EQ(DDOpen(), 0);
    std::size_t sizeIndex = 0;
    std::size_t totalRead = 0;
    for (std::size_t step = 0; step < kConversation.size(); ++step) {
        const std::vector<std::uint8_t>& command = kConversation[step];
        ASSERT_EQ(DDWrite(command.data(), static_cast<std::uint32_t>(command.size())), 0) << "write " << step;
        ASSERT_TRUE(twin->Write(command.data(), static_cast<std::uint32_t>(command.size())));
        std::size_t left = twin->Pending();
        ASSERT_GT(left, 0u) << "the simulator did not answer step " << step;
        while (left > 0) {
            const std::size_t slice = GetParam().wholeReplies ? left : kReadSizes[sizeIndex++ % kReadSizes.size()];
            const auto count = static_cast<std::uint32_t>(std::min(slice, left));
            std::vector<std::uint8_t> expected(count);
            ASSERT_TRUE(twin->Read(expected.data(), count));
            ASSERT_EQ(ReadBytes(count), expected) << "step " << step << ", " << count << " bytes at " << totalRead;
            left -= count;
            totalRead += count;
        }
    }
    EXPECT_GT(totalRead, 6000u);  // three blocks of image data went through
    // The port never asked for less than a whole packet, which the scanner would have overrun.
    EXPECT_EQ(bed_.Scanner().OverflowedTransfers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    PacketsAndTransfers, FramingTest,
    ::testing::Values(FramingCase{"high_speed", {512, 0, false}}, FramingCase{"full_speed", {64, 0, false}},
                      // replies cut into transfers that each end in a short packet
                      FramingCase{"short_packets_64", {64, 100, false}},
                      FramingCase{"short_packets_512", {512, 700, false}},
                      // every transfer exactly one or several full packets, ended by a zero-length packet
                      FramingCase{"zero_length_64", {64, 64, true}},
                      FramingCase{"zero_length_512", {512, 1024, true}},
                      // A slow scanner: a packet every 40 ms, so that reading a block of image
                      // data takes longer than the timeout of 1 s, while bytes keep coming.
                      FramingCase{"slow_scanner_longer_than_the_timeout", {64, 0, false, 40000}, "1", true}),
    [](const auto& info) { return std::string(info.param.name); });

using TransferTest = UsbPortFixture;

// The emulated scanner behaves as hardware does: asked for fewer bytes than the packet it has,
// it sends the whole packet and the host controller reports an overflow. So the framing tests
// above would catch a port that reads a reply's header into a short buffer.
TEST_F(TransferTest, ScannerOverrunsAShortRequest) {
    ASSERT_TRUE(bed_.PlugIn(Plug{}));
    libusb_context* context = nullptr;
    ASSERT_EQ(libusb_init(&context), 0);
    libusb_device_handle* handle = libusb_open_device_with_vid_pid(context, kVendor, kProduct);
    ASSERT_NE(handle, nullptr);
    ASSERT_EQ(libusb_claim_interface(handle, 0), 0);
    std::uint8_t command[] = {kEsc, 'I'};
    int transferred = 0;
    ASSERT_EQ(libusb_bulk_transfer(handle, 0x02, command, 2, &transferred, 1000), 0);
    std::uint8_t header[4];
    EXPECT_EQ(libusb_bulk_transfer(handle, 0x81, header, 4, &transferred, 1000), LIBUSB_ERROR_OVERFLOW);
    EXPECT_EQ(bed_.Scanner().OverflowedTransfers(), 1u);
    libusb_release_interface(handle, 0);
    libusb_close(handle);
    libusb_exit(context);
}

// The DD functions refuse what they cannot do instead of touching anything.
TEST_F(TransferTest, ReadAndWriteNeedAnOpenPort) {
    ASSERT_TRUE(bed_.PlugIn(Plug{}));
    DDInit(0, "", "", 0, "");
    std::uint8_t bytes[4] = {kEsc, '@', 0, 0};
    EXPECT_NE(DDWrite(bytes, 2), 0);
    EXPECT_NE(DDRead(bytes, 1), 0);
    ASSERT_EQ(DDOpen(), 0);
    EXPECT_EQ(DDWrite(bytes, 0), 0);
    EXPECT_EQ(DDRead(bytes, 0), 0);
    EXPECT_NE(DDRead(nullptr, 1), 0);
    EXPECT_NE(DDWrite(nullptr, 1), 0);
    // The rest of the identity reply waits in the port after its first byte; closing drops it.
    const std::uint8_t identity[] = {kEsc, 'I'};
    ASSERT_EQ(DDWrite(identity, 2), 0);
    EXPECT_EQ(ReadBytes(1), std::vector<std::uint8_t>{0x02});  // STX
    DDClose(0);
    ASSERT_EQ(DDOpen(), 0);
    ASSERT_EQ(DDWrite(bytes, 2), 0);
    EXPECT_EQ(ReadBytes(1), std::vector<std::uint8_t>{kAck});
}

}  // namespace
}  // namespace tarnwick::usb_test
