// A block of image data larger than several transfers, read in one DDRead from a scanner of
// limited speed, and a scan of many blocks read as the driver reads them (header, data, answer):
// the port keeps a transfer queued whenever the scanner has more to send, also between reads,
// the bytes equal the simulator's, and a fault that strikes while transfers are queued fails
// the read cleanly, with nothing left queued.
#include <ostream>

#include "port_session.h"
#include "usb_port_fixture.h"

namespace tarnwick::usb_test {
namespace {

constexpr std::uint8_t kEsc = 0x1B;
constexpr std::uint8_t kAck = 0x06;
constexpr std::uint8_t kInEndpoint = 0x81;
constexpr std::uint32_t kBlockHeader = 6;
constexpr std::uint8_t kFinalBlock = 0x20;

// Reset, a 2000 x 200 window in one block of 200 lines, and the scan: its first block (400 kB)
// is larger than the transfers the port may queue at once.
const std::vector<std::vector<std::uint8_t>> kLargeBlockScan = {
    {kEsc, '@'}, {kEsc, 'A'}, {0, 0, 0, 0, 0xD0, 0x07, 200, 0}, {kEsc, 'd'}, {200}, {kEsc, 'G'}};
constexpr std::size_t kLargeBlock = 300000;
// The same window in blocks of 10 lines: 20 blocks of 20006 bytes with their headers, each
// ending in a short packet, the next one sent once the host answers the last.
const std::vector<std::vector<std::uint8_t>> kManyBlockScan = {
    {kEsc, '@'}, {kEsc, 'A'}, {0, 0, 0, 0, 0xD0, 0x07, 200, 0}, {kEsc, 'd'}, {10}, {kEsc, 'G'}};

std::uint32_t Le16(const std::uint8_t* bytes) { return bytes[0] | std::uint32_t{bytes[1]} << 8; }

class StreamingFixture : public UsbPortFixture {
protected:
    // Holds the conversation up to the scan through the port and with `twin_`; returns the size
    // of the first block, which waits unread in both.
    std::size_t StartScan(const Plug& plug, const std::vector<std::vector<std::uint8_t>>& scan) {
        std::string error;
        twin_ = tessport_sim::MakeDevice(plug.profile, error);
        EXPECT_TRUE(twin_ && twin_->Open()) << error;
        EXPECT_TRUE(bed_.PlugIn(plug));
        DDInit(0, "", "", 0, "");
        EXPECT_EQ(DDOpen(), 0);
        for (const std::vector<std::uint8_t>& command : scan) {
            const auto size = static_cast<std::uint32_t>(command.size());
            EXPECT_EQ(DDWrite(command.data(), size), 0);
            EXPECT_TRUE(twin_->Write(command.data(), size));
            if (&command == &scan.back()) break;
            std::vector<std::uint8_t> reply(twin_->Pending());
            EXPECT_TRUE(twin_->Read(reply.data(), static_cast<std::uint32_t>(reply.size())));
            EXPECT_EQ(ReadBytes(static_cast<std::uint32_t>(reply.size())), reply);
        }
        return twin_ ? twin_->Pending() : 0;
    }
    std::size_t StartLargeScan(const Plug& plug) { return StartScan(plug, kLargeBlockScan); }

    // The next `count` bytes of the simulator's own conversation.
    std::vector<std::uint8_t> TwinBytes(std::uint32_t count) {
        std::vector<std::uint8_t> bytes(count);
        EXPECT_TRUE(twin_->Read(bytes.data(), count));
        return bytes;
    }

    std::unique_ptr<tessport_sim::Device> twin_;
};

struct StreamCase {
    const char* name;
    Framing framing;
};

void PrintTo(const StreamCase& c, std::ostream* os) { *os << c.name; }

class StreamingTest : public StreamingFixture, public ::testing::WithParamInterface<StreamCase> {};

// A synchronous reader leaves the scanner waiting at the end of every transfer of the block: it
// never has a second transfer submitted. (How long the scanner waits depends on the host's
// timing, so the streaming benchmark measures that, not this test.)
TEST_P(StreamingTest, TransfersStayQueuedBehindTheOneTheScannerFills) {
    Plug plug;
    plug.framing = GetParam().framing;
    const std::size_t block = StartLargeScan(plug);
    ASSERT_GT(block, kLargeBlock);
    std::vector<std::uint8_t> expected(block);
    ASSERT_TRUE(twin_->Read(expected.data(), static_cast<std::uint32_t>(block)));
    const std::uint32_t transfersBefore = bed_.Scanner().InTransfers();
    bed_.Scanner().TakeMostInTransfersOutstanding();

    EXPECT_EQ(ReadBytes(static_cast<std::uint32_t>(block)), expected);
    EXPECT_GE(bed_.Scanner().TakeMostInTransfersOutstanding(), 2u);
    EXPECT_GT(bed_.Scanner().InTransfers() - transfersBefore, 4u);  // the block took several transfers
    EXPECT_GE(bed_.Scanner().QueuedInTransfers(), 1u);  // reading ahead for what comes next
    EXPECT_EQ(bed_.Scanner().OverflowedTransfers(), 0u);
    DDClose(0);
    EXPECT_EQ(bed_.Scanner().QueuedInTransfers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    LimitedSpeed, StreamingTest,
    ::testing::Values(StreamCase{"high_speed", {512, 0, false, 200}},
                      StreamCase{"full_speed", {64, 0, false, 100}},
                      // the scanner ends a transfer with a short packet every 20000 bytes
                      StreamCase{"short_packets", {512, 20000, false, 400}},
                      // every 64 KiB of the block ended by a zero-length packet
                      StreamCase{"zero_length_packets", {512, 65536, true, 200}}),
    [](const auto& info) { return std::string(info.param.name); });

// The driver reads a block's header before its data and answers each block before the scanner
// sends the next. A port that queues only what a read asks for leaves the rest of every block
// waiting in the scanner after the header's transfer, with nothing queued, once per block.
TEST_F(StreamingFixture, BlocksReadHeaderFirstNeverLeaveTheScannerWithoutATransfer) {
    Plug plug;
    ASSERT_GT(StartScan(plug, kManyBlockScan), kBlockHeader);
    const std::uint32_t waitsBefore = bed_.Scanner().WaitsWithoutTransfer();
    int blocks = 0;
    bool last = false;
    while (!last && blocks < 100) {
        const std::vector<std::uint8_t> header = ReadBytes(kBlockHeader);
        ASSERT_EQ(header, TwinBytes(kBlockHeader)) << "block " << blocks;
        EXPECT_GE(bed_.Scanner().QueuedInTransfers(), 1u) << "nothing queued after the header of block " << blocks;
        const std::uint32_t data = Le16(&header[2]) * Le16(&header[4]);  // bytes per line, lines
        ASSERT_EQ(ReadBytes(data), TwinBytes(data)) << "block " << blocks;
        ++blocks;
        last = (header[1] & kFinalBlock) != 0;
        if (last) break;
        ASSERT_EQ(DDWrite(&kAck, 1), 0);
        ASSERT_TRUE(twin_->Write(&kAck, 1));
        EXPECT_GE(bed_.Scanner().QueuedInTransfers(), 1u) << "nothing queued for block " << blocks;
    }
    EXPECT_TRUE(last);
    EXPECT_EQ(blocks, 20);
    EXPECT_EQ(bed_.Scanner().WaitsWithoutTransfer() - waitsBefore, 0u);
    EXPECT_EQ(bed_.Scanner().OverflowedTransfers(), 0u);
    DDClose(0);
    EXPECT_EQ(bed_.Scanner().QueuedInTransfers(), 0u);
}

struct QueuedFaultCase {
    const char* name;
    Faults faults;  // counted from the block's first IN transfer
    const char* message;
    bool answersAfter;  // the scanner answers the next command (else it is gone or silent)
};

void PrintTo(const QueuedFaultCase& c, std::ostream* os) { *os << c.name; }

class QueuedFaultTest : public StreamingFixture, public ::testing::WithParamInterface<QueuedFaultCase> {};

// The fault strikes at the second transfer the block's read submits: the first of the transfers
// that were already reading ahead has ended, others are queued behind the one the scanner
// fills, and with four transfers at most at least a third of the block is still to come.
TEST_P(QueuedFaultTest, FailsTheReadAndLeavesNothingQueued) {
    const QueuedFaultCase& c = GetParam();
    setenv("TESSPORT_USB_TIMEOUT", "1", 1);
    Plug plug;
    plug.framing = {512, 0, false, 200};
    const std::size_t block = StartLargeScan(plug);
    ASSERT_GT(block, kLargeBlock);
    const std::uint32_t done = bed_.Scanner().InTransfers();
    const auto at = [&](std::uint32_t k) { return k == 0 ? 0 : done + k; };
    bed_.Scanner().SetFaults({at(c.faults.unplugAtIn), at(c.faults.stallAtIn), at(c.faults.silentAtIn)});
    const std::uint32_t haltsCleared = bed_.Scanner().ClearHaltRequests(kInEndpoint);

    const std::string messages = CaptureStandardError([&] { EXPECT_TRUE(ReadBytes(static_cast<std::uint32_t>(block)).empty()); });
    EXPECT_NE(messages.find(c.message), std::string::npos) << messages;
    EXPECT_EQ(bed_.Scanner().QueuedInTransfers(), 0u);
    EXPECT_EQ(bed_.Scanner().ClearHaltRequests(kInEndpoint) - haltsCleared, c.faults.stallAtIn != 0 ? 1u : 0u);
    if (c.answersAfter) {
        const std::uint8_t reset[] = {kEsc, '@'};
        ASSERT_EQ(DDWrite(reset, 2), 0);
        EXPECT_EQ(ReadBytes(1), std::vector<std::uint8_t>{0x06});  // ACK
    }
    DDClose(0);
    EXPECT_EQ(bed_.Scanner().QueuedInTransfers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    WhileQueued, QueuedFaultTest,
    ::testing::Values(QueuedFaultCase{"stall", {0, 2, 0}, "the USB scanner stalled", true},
                      QueuedFaultCase{"unplug", {2, 0, 0}, "the USB scanner was unplugged; the read failed", false},
                      QueuedFaultCase{"silence_until_the_timeout", {0, 0, 2}, "the USB scanner sent nothing for 1 s", false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::usb_test
