// tessport.dll itself, with the simulated scanner's table of WinUSB and SetupAPI functions
// injected: whole pages through tarnwick.dll equal the simulator's rendering of its chart, a
// cable pulled mid-page fails the page with the engine's code, and the functions a program
// uses to list scanners and to explain a refusal.
#include <ostream>

#include "driver_library.h"
#include "failure_verdict.h"
#include "usb_pages.h"
#include "winusb_fixture.h"

namespace tarnwick::winusb_test {
namespace {

using reliability::PageResult;
using reliability::SimCaller;
using usb_pages::EngineCase;
using usb_pages::IsStandardPage;
using usb_pages::SetupFor;

// The folder of this executable, with its trailing backslash.
std::string ExecutableFolder() {
    char path[MAX_PATH];
    const DWORD length = GetModuleFileNameA(nullptr, path, MAX_PATH);
    const std::string name(path, length);
    return name.substr(0, name.find_last_of('\\') + 1);
}

// tessport.dll beside this executable, where tarnwick.dll finds it too: loaded first, the
// driver's load of the same file gets this module.
class PortDll {
public:
    PortDll() { module_ = LoadLibraryA((ExecutableFolder() + "tessport.dll").c_str()); }
    ~PortDll() {
        if (module_ != nullptr) FreeLibrary(module_);
    }
    PortDll(const PortDll&) = delete;
    PortDll& operator=(const PortDll&) = delete;

    bool Loaded() const { return module_ != nullptr; }
    template <typename F>
    F Function(const char* name) const {
        return reinterpret_cast<F>(reinterpret_cast<void*>(GetProcAddress(module_, name)));
    }

private:
    HMODULE module_ = nullptr;
};

class DllTest : public WinUsbFixture {
protected:
    void SetUp() override {
        WinUsbFixture::SetUp();
        ASSERT_TRUE(dll_.Loaded()) << "tessport.dll is not beside the test";
        useApi_ = dll_.Function<TessportWinUsbUseApiFunction>("TessportWinUsbUseApi");
        init_ = dll_.Function<DDInitFunction>("DDInit");
        isReady_ = dll_.Function<DDIsReadyFunction>("DDIsReady");
        listDevices_ = dll_.Function<DDListDevicesFunction>("DDListDevices");
        accessDenied_ = dll_.Function<DDAccessDeniedFunction>("DDAccessDenied");
        ASSERT_TRUE(useApi_ && init_ && isReady_ && listDevices_ && accessDenied_);
        useApi_(&bus_.Api());
    }
    void TearDown() override {
        if (useApi_ != nullptr) useApi_(nullptr);
        WinUsbFixture::TearDown();
    }

    static PortDll dll_;
    TessportWinUsbUseApiFunction useApi_ = nullptr;
    DDInitFunction init_ = nullptr;
    DDIsReadyFunction isReady_ = nullptr;
    DDListDevicesFunction listDevices_ = nullptr;
    DDAccessDeniedFunction accessDenied_ = nullptr;
};

PortDll DllTest::dll_;

struct PageCase {
    const char* name;
    std::string profile;
    e2e::Format format;
    Framing framing;
};

void PrintTo(const PageCase& c, std::ostream* os) { *os << c.name; }

class DllPageTest : public DllTest, public ::testing::WithParamInterface<PageCase> {};

// Wine is slow here: a few pages that cover both engines, both packet sizes, short and
// zero-length packets, and the formats with the most and the fewest bytes.
TEST_P(DllPageTest, EqualsThePageStraightFromTheSimulator) {
    const PageCase& c = GetParam();
    winusb_test::Plug plug;
    plug.profile = c.profile;
    plug.framing = c.framing;
    const int device = bus_.PlugIn(plug);
    ASSERT_GE(device, 0);
    SimCaller caller;
    ASSERT_TRUE(caller.Driver().Load()) << caller.Driver().LoadError();
    ASSERT_EQ(caller.Open(), 1);
    const PageResult result = caller.ScanPage(SetupFor(c.format));
    EXPECT_TRUE(IsStandardPage(caller, result, c.profile, c.format));
    EXPECT_EQ(bus_.Counters(device).overflowedTransfers, 0u);
}

INSTANTIATE_TEST_SUITE_P(
    Pages, DllPageTest,
    ::testing::Values(PageCase{"EscColourHighSpeed", "esc-b8", {TARNWICK_PIXEL_RGB24, false}, {512, 0, false}},
                      PageCase{"EscBilevelFullSpeedShortPackets", "esc-b8", {TARNWICK_PIXEL_BILEVEL, false}, {64, 100, false}},
                      PageCase{"FsGrey16ZeroLengthPackets", "fs-b8", {TARNWICK_PIXEL_GRAY16, false}, {512, 1024, true}},
                      PageCase{"FsColourFullSpeed", "fs-b8", {TARNWICK_PIXEL_RGB24, false}, {64, 0, false}}),
    [](const auto& info) { return std::string(info.param.name); });

class DllUnplugTest : public DllTest, public ::testing::WithParamInterface<EngineCase> {};

TEST_P(DllUnplugTest, ACablePulledMidPageFailsThePageAndTheReplugScans) {
    const e2e::Format format{TARNWICK_PIXEL_RGB24, false};
    // The IN transfers of a clean page, to pull the cable at its last one, in the image data.
    winusb_test::Plug plug;
    plug.profile = GetParam().profile;
    const int clean = bus_.PlugIn(plug);
    std::uint32_t before = 0;
    {
        SimCaller caller;
        ASSERT_TRUE(caller.Driver().Load()) << caller.Driver().LoadError();
        ASSERT_EQ(caller.Open(), 1);
        before = bus_.Counters(clean).inTransfers;
        ASSERT_TRUE(caller.ScanPage(SetupFor(format)).complete);
    }
    const std::uint32_t last = bus_.Counters(clean).inTransfers;
    ASSERT_GT(last, before + 2) << "the page is too short to break in the middle";
    bus_.Clear();

    plug.faults.unplugAtIn = last;
    ASSERT_GE(bus_.PlugIn(plug), 0);
    SimCaller caller;
    ASSERT_TRUE(caller.Driver().Load()) << caller.Driver().LoadError();
    ASSERT_EQ(caller.Open(), 1);
    PageResult broken;
    const std::string messages = CaptureStandardError([&] { broken = caller.ScanPage(SetupFor(format)); });
    EXPECT_FALSE(broken.complete);
    EXPECT_EQ(caller.Driver().GetScanError(), GetParam().lostDataError);
    EXPECT_NE(messages.find("unplugged"), std::string::npos) << messages;
    caller.Driver().CloseScanner(0);
    EXPECT_NE(caller.Open(), 1);

    winusb_test::Plug again;
    again.profile = GetParam().profile;
    again.port = 4;
    ASSERT_GE(bus_.PlugIn(again), 0);
    ASSERT_EQ(caller.Open(), 1);
    EXPECT_TRUE(caller.ScanPage(SetupFor(format)).complete);
}

INSTANTIATE_TEST_SUITE_P(Engines, DllUnplugTest, ::testing::ValuesIn(usb_pages::kEngineCases),
                         [](const auto& info) { return usb_pages::EngineName(info.param); });

TEST_F(DllTest, ListsThePresentConfiguredScannersAsWholeLines) {
    winusb_test::Plug first;
    first.port = 6;
    winusb_test::Plug second;
    second.hub = 2;
    second.port = 1;
    ASSERT_GE(bus_.PlugIn(first), 0);
    ASSERT_GE(bus_.PlugIn(second), 0);
    init_(0, "", "", 0, "");
    char lines[64];
    EXPECT_EQ(listDevices_(lines, sizeof lines), 2);
    EXPECT_EQ(std::string(lines), TestIds() + "@1:6\n" + TestIds() + "@2:1\n");
    // Room for one line and a half: the whole line only.
    const std::size_t oneLine = TestIds().size() + 5;
    EXPECT_EQ(listDevices_(lines, static_cast<std::uint32_t>(oneLine + 5)), 1);
    EXPECT_EQ(std::string(lines), TestIds() + "@1:6\n");
    EXPECT_EQ(listDevices_(nullptr, 64), -1);
}

TEST_F(DllTest, ARefusedScannerIsNotReadyAndSaysWhy) {
    winusb_test::Plug plug;
    plug.faults.accessDenied = true;
    ASSERT_GE(bus_.PlugIn(plug), 0);
    init_(0, "", "", 0, "");
    CaptureStandardError([&] { EXPECT_NE(isReady_(), 0); });
    EXPECT_EQ(accessDenied_(), 1);

    bus_.Clear();
    ASSERT_GE(bus_.PlugIn(winusb_test::Plug{}), 0);
    EXPECT_EQ(isReady_(), 0);
    EXPECT_EQ(accessDenied_(), 0);
}

TEST_F(DllTest, NoConfiguredScannerIsNotReady) {
    ASSERT_GE(bus_.PlugIn(winusb_test::Plug{}), 0);
    UnsetEnvironment("TESSPORT_USB");
    init_(0, "", "", 0, "");
    const std::string messages = CaptureStandardError([&] { EXPECT_NE(isReady_(), 0); });
    EXPECT_NE(messages.find("no USB scanner configured"), std::string::npos) << messages;
    EXPECT_EQ(accessDenied_(), 0);
}

struct RefusedLoadCase {
    const char* name;
    bool accessDenied;  // the scanner is there, WinUSB refuses this program
    bool configured;    // TESSPORT_USB names it
    bool expectDenied;  // what the caller layer learns from the port library
};

void PrintTo(const RefusedLoadCase& c, std::ostream* os) { *os << c.name; }

class DllRefusedLoadTest : public DllTest, public ::testing::WithParamInterface<RefusedLoadCase> {};

// tarnwick.dll refuses to load without a ready port (Windows error 1114). The caller layer then
// asks the port library why, before unloading it: a refused scanner is an access denial (what
// tarnscan reports with code 7), any other cause stays a driver that did not load.
TEST_P(DllRefusedLoadTest, TheCallerLayerLearnsWhyTheDriverDidNotLoad) {
    const RefusedLoadCase& c = GetParam();
    winusb_test::Plug plug;
    plug.faults.accessDenied = c.accessDenied;
    ASSERT_GE(bus_.PlugIn(plug), 0);
    if (!c.configured) UnsetEnvironment("TESSPORT_USB");
    const std::string folder = ExecutableFolder();
    std::string error;
    bool denied = !c.expectDenied;
    std::unique_ptr<source::ScannerStack> stack;
    CaptureStandardError([&] {
        stack = source::ScannerStack::Load({source::DeviceAddress::Kind::PortLibrary, folder + "tessport.dll"},
                                           folder + "tarnwick.dll", error, "", &denied);
    });
    EXPECT_EQ(stack, nullptr);
    EXPECT_NE(error.find("1114"), std::string::npos) << error;
    EXPECT_EQ(denied, c.expectDenied);
    EXPECT_EQ(source::JudgeRefusedOpen(denied, error).kind == source::FailureKind::AccessDenied, c.expectDenied);
}

INSTANTIATE_TEST_SUITE_P(Causes, DllRefusedLoadTest,
                         ::testing::Values(RefusedLoadCase{"AccessDenied", true, true, true},
                                           RefusedLoadCase{"NothingConfigured", false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace tarnwick::winusb_test
