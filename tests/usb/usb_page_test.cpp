// Whole pages through the driver, this port library, libusb and usbdevfs from the simulated
// scanner, compared with the simulator's own rendering of the chart; and pages that a pulled
// cable, a stalled endpoint or a silent scanner break, after which the scanner scans again.
#include <chrono>
#include <ostream>

#include "usb_pages.h"
#include "usb_port_fixture.h"

namespace tarnwick::usb_test {
namespace {

using reliability::PageResult;
using reliability::SimCaller;
using usb_pages::EngineCase;
using usb_pages::IsStandardPage;
using usb_pages::SetupFor;

class UsbPageFixture : public UsbPortFixture {
protected:
    // Loads the driver over the port library (its attach probes the scanner) and opens the scanner.
    ::testing::AssertionResult Attach(SimCaller& caller) {
        // The driver's attach runs inside dlopen, holding the loader's lock, and waits for the
        // usbdevfs handler's thread; the preload library looks up each C function it wraps with
        // dlsym on first use, which needs that lock. One exchange beforehand has it look them up.
        const std::uint8_t reset[] = {0x1B, '@'};
        std::uint8_t ack = 0;
        DDInit(0, "", "", 0, "");
        if (DDOpen() != 0 || DDWrite(reset, 2) != 0 || DDRead(&ack, 1) != 0) {
            return ::testing::AssertionFailure() << "the scanner did not answer on USB";
        }
        DDClose(0);
        if (!caller.Driver().Load()) return ::testing::AssertionFailure() << caller.Driver().LoadError();
        if (caller.Open() != 1) return ::testing::AssertionFailure() << "PMOpenScanner failed";
        return ::testing::AssertionSuccess();
    }
};

struct PageCase {
    std::string profile;
    e2e::Format format;
    std::uint32_t packetSize;
};

std::string CaseName(const PageCase& c) {
    std::string name = c.profile + "_type" + std::to_string(c.format.pixelType) + (c.format.reduceDepth ? "r" : "") +
                       "_packet" + std::to_string(c.packetSize);
    for (char& ch : name) {
        if (ch == '-') ch = '_';
    }
    return name;
}

void PrintTo(const PageCase& c, std::ostream* os) { *os << CaseName(c); }

std::vector<PageCase> AllPages() {
    std::vector<PageCase> cases;
    for (const std::uint32_t packetSize : {512u, 64u}) {
        for (const e2e::Format& format : e2e::kEscFormats) cases.push_back({"esc-b8", format, packetSize});
        for (const e2e::Format& format : e2e::kFsFormats) cases.push_back({"fs-b8", format, packetSize});
    }
    return cases;
}

class UsbPageTest : public UsbPageFixture, public ::testing::WithParamInterface<PageCase> {};

TEST_P(UsbPageTest, EqualsThePageStraightFromTheSimulator) {
    const PageCase& c = GetParam();
    Plug plug;
    plug.profile = c.profile;
    plug.framing.packetSize = c.packetSize;
    ASSERT_TRUE(bed_.PlugIn(plug));
    SimCaller caller;
    ASSERT_TRUE(Attach(caller));
    const PageResult result = caller.ScanPage(SetupFor(c.format));
    EXPECT_TRUE(IsStandardPage(caller, result, c.profile, c.format));
    EXPECT_EQ(bed_.Scanner().OverflowedTransfers(), 0u);
}

INSTANTIATE_TEST_SUITE_P(EnginesFormatsPacketSizes, UsbPageTest, ::testing::ValuesIn(AllPages()),
                         [](const auto& info) { return CaseName(info.param); });

// Faults strike at the last IN transfer that carried a clean page's data, of the same scanner.
class UsbFaultTest : public UsbPageFixture {
protected:
    const e2e::Format kFormat{TARNWICK_PIXEL_RGB24, false};  // the most bytes per page

    // IN transfers before and after a clean page, counted from the plug.
    std::pair<std::uint32_t, std::uint32_t> CleanPageTransfers(const std::string& profile) {
        Plug plug;
        plug.profile = profile;
        EXPECT_TRUE(bed_.PlugIn(plug));
        SimCaller caller;
        EXPECT_TRUE(Attach(caller));
        const std::uint32_t before = bed_.Scanner().InTransfers();
        EXPECT_TRUE(caller.ScanPage(SetupFor(kFormat)).complete);
        // What is still queued reads ahead past the page's end and never carried its data.
        const std::uint32_t after = bed_.Scanner().InTransfers() - bed_.Scanner().QueuedInTransfers();
        caller.Detach();
        DDExit();
        return {before, after};
    }

    // The last IN transfer of a clean page that carried its data: image data, after every
    // setting was accepted.
    std::uint32_t LastDataTransfer(const std::string& profile) {
        const auto [before, after] = CleanPageTransfers(profile);
        EXPECT_GT(after, before + 2) << "the page is too short to break in the middle";
        return after;
    }

    // A fresh scanner of this profile that meets `fault` at the last data transfer of a clean page.
    ::testing::AssertionResult PlugInBreaking(const std::string& profile, std::uint32_t Faults::*fault) {
        Plug plug;
        plug.profile = profile;
        plug.faults.*fault = LastDataTransfer(profile);
        if (!bed_.PlugIn(plug)) return ::testing::AssertionFailure() << "the test bed refused the scanner";
        return ::testing::AssertionSuccess();
    }

    // After the broken page: the caller closes and reopens the scanner and gets a clean page.
    void ExpectCleanPageAfterReopen(SimCaller& caller, const std::string& profile) {
        caller.Driver().CloseScanner(0);
        ASSERT_EQ(caller.Open(), 1);
        const PageResult result = caller.ScanPage(SetupFor(kFormat));
        EXPECT_TRUE(IsStandardPage(caller, result, profile, kFormat));
    }
};

class UsbFaultByEngine : public UsbFaultTest, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(UsbFaultByEngine, UnpluggedMidPageFailsThenTheReplugScans) {
    const std::string profile = GetParam().profile;
    ASSERT_TRUE(PlugInBreaking(profile, &Faults::unplugAtIn));
    SimCaller caller;
    ASSERT_TRUE(Attach(caller));
    const PageResult broken = caller.ScanPage(SetupFor(kFormat));
    EXPECT_FALSE(broken.complete);
    EXPECT_EQ(caller.Driver().GetScanError(), GetParam().lostDataError);
    EXPECT_TRUE(caller.MemoryIntact());

    // The cable is out: the scanner cannot be opened.
    bed_.Unplug();
    caller.Driver().CloseScanner(0);
    EXPECT_NE(caller.Open(), 1);
    EXPECT_NE(DDIsReady(), 0);

    // Plugged in again, it comes back at another address, switched on afresh.
    Plug again;
    again.profile = profile;
    again.address = 3;
    ASSERT_TRUE(bed_.PlugIn(again));
    ExpectCleanPageAfterReopen(caller, profile);
}

TEST_P(UsbFaultByEngine, StalledEndpointIsClearedAndThePageFails) {
    const std::string profile = GetParam().profile;
    ASSERT_TRUE(PlugInBreaking(profile, &Faults::stallAtIn));
    SimCaller caller;
    ASSERT_TRUE(Attach(caller));
    PageResult broken;
    const std::uint32_t clearedBefore = bed_.Scanner().ClearHaltRequests(0x81);  // opening clears too
    const std::string messages = CaptureStandardError([&] { broken = caller.ScanPage(SetupFor(kFormat)); });
    EXPECT_FALSE(broken.complete);
    EXPECT_EQ(caller.Driver().GetScanError(), GetParam().lostDataError);
    EXPECT_EQ(bed_.Scanner().ClearHaltRequests(0x81) - clearedBefore, 1u);
    EXPECT_NE(messages.find("stalled"), std::string::npos) << messages;
    // Cleared, the same scanner goes on without being plugged in again.
    ExpectCleanPageAfterReopen(caller, profile);
}

TEST_P(UsbFaultByEngine, SilentScannerTimesOut) {
    const std::string profile = GetParam().profile;
    ASSERT_TRUE(PlugInBreaking(profile, &Faults::silentAtIn));
    setenv("TESSPORT_USB_TIMEOUT", "1", 1);
    SimCaller caller;
    ASSERT_TRUE(Attach(caller));
    const auto start = std::chrono::steady_clock::now();
    const PageResult broken = caller.ScanPage(SetupFor(kFormat));
    const auto waited = std::chrono::steady_clock::now() - start;
    EXPECT_FALSE(broken.complete);
    EXPECT_EQ(caller.Driver().GetScanError(), GetParam().lostDataError);
    EXPECT_GE(bed_.Scanner().DiscardedTransfers(), 1u);  // libusb gave up on the transfer
    EXPECT_GE(waited, std::chrono::milliseconds(900));    // the configured second, not at once
}

INSTANTIATE_TEST_SUITE_P(Engines, UsbFaultByEngine, ::testing::ValuesIn(usb_pages::kEngineCases),
                         [](const auto& info) { return usb_pages::EngineName(info.param); });

}  // namespace
}  // namespace tarnwick::usb_test
