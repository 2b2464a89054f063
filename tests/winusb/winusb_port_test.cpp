// The WinUSB port against the simulated scanner behind its table of system functions: every
// byte as straight from the simulator however the scanner cuts its replies, the scanner's
// interface chosen among others, stale replies dropped at open, and the faults a person meets
// (timeout, stall, unplug, a device another program holds, no configured device).
#include <array>
#include <fstream>
#include <memory>
#include <optional>
#include <ostream>

#include "port_session.h"
#include "tarnwick/control_bytes.h"
#include "winusb_fixture.h"
#include "winusb_config.h"
#include "winusb_port.h"

namespace tarnwick::winusb_test {
namespace {

using control_bytes::kAck;
using control_bytes::kEsc;
const std::vector<std::uint8_t> kReset = {kEsc, '@'};
const std::vector<std::uint8_t> kIdentity = {kEsc, 'I'};

// Host writes of an ESC conversation: reset, identity, status, a 200 x 30 window in blocks of
// ten lines, the scan and the ACKs that ask for its next blocks.
const std::vector<std::vector<std::uint8_t>> kConversation = {
    kReset, kIdentity, {kEsc, 'f'}, {kEsc, 'A'}, {0, 0, 0, 0, 200, 0, 30, 0}, {kEsc, 'd'}, {10},
    {kEsc, 'G'}, {kAck}, {kAck}};

// Read sizes the host cycles through: single bytes, around one packet of either size, odd ones.
constexpr std::array<std::uint32_t, 9> kReadSizes = {1, 3, 64, 65, 511, 512, 513, 7, 1500};

// A tessport.conf beside the module the port is in (this test executable), removed again.
class ConfFile {
public:
    explicit ConfFile(const std::string& text) : name_(tessport_winusb::ModuleFolder() + "tessport.conf") {
        if (GetFileAttributesA(name_.c_str()) != INVALID_FILE_ATTRIBUTES) return;  // not ours: left alone
        std::ofstream(name_, std::ios::binary) << text;
        written_ = true;
    }
    ~ConfFile() {
        if (written_) DeleteFileA(name_.c_str());
    }
    ConfFile(const ConfFile&) = delete;
    ConfFile& operator=(const ConfFile&) = delete;
    bool Written() const { return written_; }

private:
    std::string name_;
    bool written_ = false;
};

// "usb 0xVVVV 0xPPPP" of the test scanner.
std::string TestModelLine() { return "usb 0x" + TestIds().substr(0, 4) + " 0x" + TestIds().substr(5); }

class PortTest : public WinUsbFixture {
protected:
    void SetUp() override {
        WinUsbFixture::SetUp();
        port_ = std::make_unique<tessport_winusb::WinUsbPort>(bus_.Api());
    }
    void TearDown() override {
        port_.reset();
        WinUsbFixture::TearDown();
    }

    int Plug(const winusb_test::Plug& plug = {}) {
        const int device = bus_.PlugIn(plug);
        EXPECT_GE(device, 0) << "the simulator refused profile " << plug.profile;
        return device;
    }

    std::vector<std::uint8_t> ReadBytes(std::uint32_t count) {
        std::vector<std::uint8_t> bytes(count);
        if (!port_->Read(bytes.data(), count)) bytes.clear();
        return bytes;
    }

    // The whole conversation through the port equals the same one held with a twin simulator,
    // the host reading in slices of every size in kReadSizes.
    ::testing::AssertionResult ConversationAsFromTheSimulator(const std::string& profile = "esc-b8") {
        std::string error;
        const auto twin = tessport_sim::MakeDevice(profile, error);
        if (!twin || !twin->Open()) return ::testing::AssertionFailure() << error;
        std::size_t sizeIndex = 0;
        for (std::size_t step = 0; step < kConversation.size(); ++step) {
            const std::vector<std::uint8_t>& command = kConversation[step];
            if (!port_->Write(command.data(), static_cast<std::uint32_t>(command.size())) ||
                !twin->Write(command.data(), static_cast<std::uint32_t>(command.size()))) {
                return ::testing::AssertionFailure() << "write " << step << " failed";
            }
            for (std::size_t left = twin->Pending(); left > 0;) {
                const auto count = static_cast<std::uint32_t>(
                    std::min<std::size_t>(kReadSizes[sizeIndex++ % kReadSizes.size()], left));
                std::vector<std::uint8_t> expected(count);
                twin->Read(expected.data(), count);
                if (ReadBytes(count) != expected) {
                    return ::testing::AssertionFailure() << "step " << step << ": " << count << " bytes differ";
                }
                left -= count;
            }
        }
        return ::testing::AssertionSuccess();
    }

    // One reset and its ACK.
    bool Exchange() {
        std::uint8_t ack = 0;
        return port_->Write(kReset.data(), 2) && port_->Read(&ack, 1) && ack == kAck;
    }

    std::unique_ptr<tessport_winusb::WinUsbPort> port_;
};

struct FramingCase {
    const char* name;
    Framing framing;
};

void PrintTo(const FramingCase& c, std::ostream* os) { *os << c.name; }

class FramingTest : public PortTest, public ::testing::WithParamInterface<FramingCase> {};

TEST_P(FramingTest, EveryByteAsStraightFromTheSimulator) {
    winusb_test::Plug plug;
    plug.framing = GetParam().framing;
    const int device = Plug(plug);
    port_->Init();
    ASSERT_TRUE(port_->IsReady());
    ASSERT_TRUE(port_->Open());
    const std::uint32_t timeoutsAtOpen = bus_.Counters(device).timedOutTransfers;
    EXPECT_TRUE(ConversationAsFromTheSimulator());
    // The port never asked for less than a packet nor waited for more than the scanner sent.
    EXPECT_EQ(bus_.Counters(device).overflowedTransfers, 0u);
    EXPECT_EQ(bus_.Counters(device).timedOutTransfers, timeoutsAtOpen);
    EXPECT_EQ(bus_.QueuedBytes(device), 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Packets, FramingTest,
    ::testing::Values(FramingCase{"HighSpeed", {512, 0, false}}, FramingCase{"FullSpeed", {64, 0, false}},
                      FramingCase{"ShortPacketsEvery100Bytes", {512, 100, false}},
                      FramingCase{"ShortPacketsEvery700Bytes", {64, 700, false}},
                      FramingCase{"ZeroLengthPacketsAfter1024", {512, 1024, true}},
                      FramingCase{"ZeroLengthPacketsAfter128", {64, 128, true}}),
    [](const auto& info) { return std::string(info.param.name); });

// Devices whose scanner is not simply their first interface.
struct LayoutCase {
    const char* name;
    std::vector<Interface> interfaces;
    UCHAR scannerSetting;
    std::optional<unsigned> configuredInterface;  // "interface N" in tessport.conf
};

void PrintTo(const LayoutCase& c, std::ostream* os) { *os << c.name; }

const Endpoint kIn{kScannerIn, UsbdPipeTypeBulk, true};
const Endpoint kOut{kScannerOut, UsbdPipeTypeBulk, true};
// Another function's endpoints: bytes sent there never reach the scanner.
const Endpoint kOtherIn{0x83, UsbdPipeTypeBulk, false};
const Endpoint kOtherOut{0x04, UsbdPipeTypeBulk, false};

using tessport_usb::kClassMassStorage;
using tessport_usb::kClassPrinter;

class LayoutTest : public PortTest, public ::testing::WithParamInterface<LayoutCase> {};

TEST_P(LayoutTest, TheScannerInterfaceIsUsed) {
    winusb_test::Plug plug;
    plug.interfaces = GetParam().interfaces;
    const int device = Plug(plug);
    std::optional<ConfFile> conf;
    if (GetParam().configuredInterface) {
        conf.emplace(TestModelLine() + " interface " + std::to_string(*GetParam().configuredInterface) + "\n");
        ASSERT_TRUE(conf->Written()) << "a tessport.conf is in the way";
        UnsetEnvironment("TESSPORT_USB");
    }
    port_->Init();
    ASSERT_TRUE(port_->IsReady());
    ASSERT_TRUE(port_->Open());
    EXPECT_TRUE(ConversationAsFromTheSimulator());
    EXPECT_EQ(bus_.Counters(device).strayWrites, 0u);
    EXPECT_EQ(bus_.Counters(device).alternateSetting, GetParam().scannerSetting);
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, LayoutTest,
    ::testing::Values(
        // The first interface with the pair, after one with an interrupt pipe only.
        LayoutCase{"InterruptOnlyFirst", {{{0xFF, {{0x85, UsbdPipeTypeInterrupt, false}}}}, {{0xFF, {kIn, kOut}}}}, 0, {}},
        // An all-in-one device's other functions come first and are passed over unnamed.
        LayoutCase{"PrinterFirst", {{{kClassPrinter, {kOtherIn, kOtherOut}}}, {{0xFF, {kIn, kOut}}}}, 0, {}},
        LayoutCase{"MassStorageFirst", {{{kClassMassStorage, {kOtherIn, kOtherOut}}}, {{0xFF, {kIn, kOut}}}}, 0, {}},
        // Setting 0 idle, the bulk pair only in a later alternate setting, which is selected.
        LayoutCase{"ScannerInAlternateSetting1", {{{0xFF, {}}, {0xFF, {kIn, kOut}}}}, 1, {}},
        LayoutCase{"ScannerInAlternateSetting2",
                   {{{0xFF, {}}, {0xFF, {{0x85, UsbdPipeTypeInterrupt, false}}}, {0xFF, {kIn, kOut}}}}, 2, {}},
        // An all-in-one device whose printer comes first, its scanner named in tessport.conf.
        LayoutCase{"PrinterFirstScannerConfigured", {{{7, {kOtherIn, kOtherOut}}}, {{0xFF, {kIn, kOut}}}}, 0, 1u},
        LayoutCase{"ScannerConfiguredBeforeAnother", {{{0xFF, {kOtherIn, kOtherOut}}}, {{0xFF, {kOut, kIn}}}}, 0, 1u}),
    [](const auto& info) { return std::string(info.param.name); });

// Devices with no interface the port may speak to the scanner on.
struct NoScannerCase {
    const char* name;
    std::vector<Interface> interfaces;
    std::uint8_t port;  // each case a place of its own: a message is told once a process
};

void PrintTo(const NoScannerCase& c, std::ostream* os) { *os << c.name; }

class NoScannerTest : public PortTest, public ::testing::WithParamInterface<NoScannerCase> {};

TEST_P(NoScannerTest, IsNotReadyAndSaysWhy) {
    winusb_test::Plug plug;
    plug.interfaces = GetParam().interfaces;
    plug.port = GetParam().port;
    const int device = Plug(plug);
    port_->Init();
    const std::string messages = CaptureStandardError([&] { EXPECT_FALSE(port_->IsReady()); });
    EXPECT_NE(messages.find("no interface with bulk IN and OUT"), std::string::npos) << messages;
    EXPECT_FALSE(port_->Open());
    EXPECT_EQ(bus_.Counters(device).strayWrites, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Interfaces, NoScannerTest,
    ::testing::Values(
        NoScannerCase{"NoBulkPair", {{{0xFF, {{0x85, UsbdPipeTypeInterrupt, false}, kOtherOut}}}}, 2},
        // A printer's bulk pair is never taken for the scanner's unless tessport.conf names it.
        NoScannerCase{"PrinterOnly", {{{kClassPrinter, {kOtherIn, kOtherOut}}}}, 11},
        NoScannerCase{"PrinterAndMassStorageOnly",
                      {{{kClassPrinter, {kOtherIn, kOtherOut}}}, {{kClassMassStorage, {kOtherIn, kOtherOut}}}}, 12}),
    [](const auto& info) { return std::string(info.param.name); });

TEST_F(PortTest, AReplyLeftUnreadByAnEarlierProgramIsDroppedAtOpen) {
    const int device = Plug();
    port_->Init();
    ASSERT_TRUE(port_->Open());
    // The earlier program asked for the identity and ended before reading it.
    ASSERT_TRUE(port_->Write(kIdentity.data(), 2));
    port_->Close();
    ASSERT_GT(bus_.QueuedBytes(device), 0u);
    ASSERT_TRUE(port_->Open());
    EXPECT_EQ(bus_.QueuedBytes(device), 0u);
    EXPECT_TRUE(Exchange());
    EXPECT_GE(bus_.Counters(device).resetIn, 2u);
    EXPECT_GE(bus_.Counters(device).resetOut, 2u);
}

TEST_F(PortTest, TheTimeoutIsThePipesPolicyAndASilentScannerFailsTheRead) {
    SetEnvironment("TESSPORT_USB_TIMEOUT", "7");
    winusb_test::Plug plug;
    plug.faults.silentAtIn = 3;  // after the drain at open and one exchange
    const int device = Plug(plug);
    port_->Init();
    ASSERT_TRUE(port_->Open());
    const std::uint32_t before = bus_.Counters(device).inTransfers;
    ASSERT_TRUE(Exchange());  // the IN transfer before the scanner falls silent
    // The time left of the configured 7 s (not the default 120 s) went to each pipe's policy.
    EXPECT_GT(bus_.Counters(device).inTimeoutMs, 5000u);
    EXPECT_LE(bus_.Counters(device).inTimeoutMs, 7000u);
    EXPECT_GT(bus_.Counters(device).outTimeoutMs, 5000u);
    EXPECT_LE(bus_.Counters(device).outTimeoutMs, 7000u);
    ASSERT_EQ(bus_.Counters(device).inTransfers, before + 1);
    std::string messages = CaptureStandardError([&] { EXPECT_FALSE(Exchange()); });
    EXPECT_NE(messages.find("moved no byte for 7 s"), std::string::npos) << messages;
}

TEST_F(PortTest, AStalledPipeIsResetAndTheScannerAnswersAgain) {
    winusb_test::Plug plug;
    plug.faults.stallAtIn = 3;  // after the drain at open and one exchange
    const int device = Plug(plug);
    port_->Init();
    ASSERT_TRUE(port_->Open());
    ASSERT_TRUE(Exchange());
    const std::uint32_t resets = bus_.Counters(device).resetIn;
    const std::string messages = CaptureStandardError([&] { EXPECT_FALSE(Exchange()); });
    EXPECT_NE(messages.find("stalled"), std::string::npos) << messages;
    EXPECT_EQ(bus_.Counters(device).resetIn, resets + 1);
    EXPECT_TRUE(Exchange());
}

class UnplugTest : public PortTest, public ::testing::WithParamInterface<DWORD> {};

TEST_P(UnplugTest, FailsTheCallClosesThePortAndTheScannerIsFoundAgainWhenBack) {
    winusb_test::Plug plug;
    plug.faults.unplugAtIn = 3;
    plug.faults.unplugError = GetParam();
    Plug(plug);
    port_->Init();
    ASSERT_TRUE(port_->Open());
    ASSERT_TRUE(Exchange());
    const std::string messages = CaptureStandardError([&] { EXPECT_FALSE(Exchange()); });
    EXPECT_NE(messages.find("unplugged"), std::string::npos) << messages;
    // Not open, not ready, until it is back.
    std::uint8_t byte = 0;
    EXPECT_FALSE(port_->Read(&byte, 1));
    EXPECT_FALSE(port_->IsReady());
    winusb_test::Plug back;
    back.port = 5;
    Plug(back);
    EXPECT_TRUE(port_->IsReady());
    ASSERT_TRUE(port_->Open());
    EXPECT_TRUE(Exchange());
}

INSTANTIATE_TEST_SUITE_P(WindowsErrors, UnplugTest,
                         ::testing::Values(DWORD{ERROR_BAD_COMMAND}, DWORD{ERROR_DEVICE_NOT_CONNECTED},
                                           DWORD{ERROR_DEV_NOT_EXIST}),
                         [](const auto& info) { return "Error" + std::to_string(info.param); });

TEST_F(PortTest, AccessDeniedIsToldOnceAndAsked) {
    winusb_test::Plug plug;
    plug.faults.accessDenied = true;
    plug.port = 9;  // a place no other test uses: the message is given once per process
    Plug(plug);
    port_->Init();
    const std::string messages = CaptureStandardError([&] {
        EXPECT_FALSE(port_->IsReady());
        EXPECT_FALSE(port_->Open());
    });
    EXPECT_TRUE(port_->AccessDenied());
    const std::size_t first = messages.find("permission denied");
    ASSERT_NE(first, std::string::npos) << messages;
    EXPECT_EQ(messages.find("permission denied", first + 1), std::string::npos) << messages;
}

TEST_F(PortTest, ASecondProgramMeetsAccessDeniedWhileTheFirstHasTheScanner) {
    Plug();
    port_->Init();
    ASSERT_TRUE(port_->Open());
    tessport_winusb::WinUsbPort second(bus_.Api());
    second.Init();
    CaptureStandardError([&] { EXPECT_FALSE(second.Open()); });
    EXPECT_TRUE(second.AccessDenied());
    EXPECT_FALSE(port_->AccessDenied());
    EXPECT_TRUE(Exchange());
}

TEST_F(PortTest, OfTwoScannersTheLowerPortOrTheSelectedOneIsUsed) {
    winusb_test::Plug upper;
    upper.port = 7;
    winusb_test::Plug lower;
    lower.port = 3;
    const int upperDevice = Plug(upper);
    const int lowerDevice = Plug(lower);
    port_->Init();
    EXPECT_EQ(port_->PresentSelectors(), (std::vector<std::string>{TestIds() + "@1:3", TestIds() + "@1:7"}));
    ASSERT_TRUE(port_->Open());
    EXPECT_EQ(bus_.Counters(lowerDevice).openFiles, 1u);
    EXPECT_EQ(bus_.Counters(upperDevice).openFiles, 0u);
    port_->Close();

    SetEnvironment("TESSPORT_USB", TestIds() + "@1:7");
    port_->Init();
    ASSERT_TRUE(port_->Open());
    EXPECT_EQ(bus_.Counters(upperDevice).openFiles, 1u);
    EXPECT_EQ(bus_.Counters(lowerDevice).openFiles, 0u);
    EXPECT_TRUE(Exchange());
}

TEST_F(PortTest, OnlyConfiguredIdsAreDriven) {
    winusb_test::Plug other;
    other.product = 0x0001;
    Plug(other);
    port_->Init();
    EXPECT_FALSE(port_->IsReady());
    EXPECT_TRUE(port_->PresentSelectors().empty());

    UnsetEnvironment("TESSPORT_USB");
    port_->Init();
    const std::string messages = CaptureStandardError([&] { EXPECT_FALSE(port_->IsReady()); });
    EXPECT_NE(messages.find("no USB scanner configured"), std::string::npos) << messages;
}

TEST_F(PortTest, TessportConfBesideTheModuleConfiguresTheScanner) {
    const ConfFile conf("# test scanner\r\nusb 0x0001 0x0002\r\n" + TestModelLine() + "\r\ntimeout 9\r\n");
    ASSERT_TRUE(conf.Written()) << "a tessport.conf is in the way";
    UnsetEnvironment("TESSPORT_USB");
    const int device = Plug();
    port_->Init();
    ASSERT_TRUE(port_->Open());
    EXPECT_TRUE(Exchange());
    EXPECT_GT(bus_.Counters(device).inTimeoutMs, 7000u);
    EXPECT_LE(bus_.Counters(device).inTimeoutMs, 9000u);
}

}  // namespace
}  // namespace tarnwick::winusb_test
