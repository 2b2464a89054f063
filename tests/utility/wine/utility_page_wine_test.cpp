// The utility page inside a real property sheet, with the fake sti.dll as the scanner.
#include <gtest/gtest.h>

#include "ostrel_host.h"
#include "resource_ids.h"

namespace {

// Stands for a property sheet that will not take the page. The entry point is expected to hand
// this refusal on as FALSE instead of reporting success.
BOOL CALLBACK RefusePage(HPROPSHEETPAGE, LPARAM) {
    return FALSE;
}

// Every test here works on the same per-user registry keys and Windows directory, so the state is
// put in order both before and after each test. A test that needs another scanner or no Halvane
// changes it before opening its page.
class UtilityPage : public testing::Test {
protected:
    void SetUp() override {
        // A fatal failure here keeps the test body from running, so the null function pointers are
        // not called. TearDown still runs after it.
        ASSERT_NE(Ostrel().enumStiPropPages, nullptr) << "ostrel.dll beside the test";
        ASSERT_NE(Ostrel().configureSti, nullptr) << "the fake sti.dll beside the test";
        DeleteVardoSettings();
        SetHalvaneInstalled(true);
        Ostrel().configureSti(kFakeStiAdf);
    }
    void TearDown() override {
        DeleteVardoSettings();
        SetHalvaneInstalled(false);
    }

    // The text value as stored: exactly these characters. The value is written with the length of
    // the text alone; Wine's ANSI conversion may still store one zero character after it, which is
    // the one difference allowed here. (Read wide: the ANSI query adds a zero of its own.)
    static void ExpectText(const char* key, const char* name, const std::string& expected) {
        const std::optional<RegistryValue> value = ReadRegistryValueWide(key, name);
        // ASSERT in a helper returns from the helper alone. The calling test goes on to its next
        // line, so one missing value does not hide the checks after it.
        ASSERT_TRUE(value) << key << " " << name;
        EXPECT_EQ(value->type, static_cast<DWORD>(REG_SZ));
        // The division rounds down, so data with an odd byte count loses its last byte and the
        // copy below stays inside both buffers.
        std::wstring stored(value->data.size() / sizeof(wchar_t), L'\0');
        memcpy(stored.data(), value->data.data(), stored.size() * sizeof(wchar_t));
        // One zero is dropped at most. A value stored with two of them still fails the comparison.
        if (!stored.empty() && stored.back() == L'\0') stored.pop_back();
        wchar_t wide[256] = {};
        // The length is passed explicitly, so no terminator is converted or counted. For an empty
        // expected text the call gets length 0, fails and returns 0, which gives the empty wide
        // string wanted here. The longest text passed in this file has 79 characters, well within
        // the 256.
        const int length =
            MultiByteToWideChar(CP_ACP, 0, expected.data(), static_cast<int>(expected.size()), wide, 256);
        EXPECT_EQ(stored, std::wstring(wide, static_cast<std::size_t>(length))) << key << " " << name;
    }
};

// The texts below are compared as a user in Japan sees them; under another code page the page's
// Japanese texts pass through the ANSI dialog as question marks.
TEST_F(UtilityPage, RunsOnTheJapaneseCodePage) {
    EXPECT_EQ(GetACP(), 932u) << "run with LANG=ja_JP.UTF-8";
}

// Two ways of getting no page: a callback that returns FALSE, and no callback at all. The null one
// must be noticed before it is called.
TEST_F(UtilityPage, RefusedPageIsReportedAsNoPage) {
    TestDevice device(4);
    EXPECT_EQ(Ostrel().enumStiPropPages(&device.info, RefusePage, 0), FALSE);
    EXPECT_EQ(Ostrel().enumStiPropPages(&device.info, nullptr, 0), FALSE);
}

// One scanner and what the page must say about it. The mode picks the fake scanner's behaviour,
// while the two numbers go into the device description that the control panel would pass.
struct DeviceCase {
    // Becomes the suffix of the test's name, so it must be unique and made of letters, digits and
    // underscores.
    const char* name;
    FakeStiMode mode;
    DWORD hardwareConfiguration;
    DWORD deviceType;
    const wchar_t* interfaceText;
    const wchar_t* optionText;
};

class PageShowsDevice : public UtilityPage, public testing::WithParamInterface<DeviceCase> {};

// The texts are checked first, then the log shows how the page got them: which instance it
// created, what it sent to the scanner and whether it let go of everything again.
TEST_P(PageShowsDevice, InterfaceAndOptionFromTheScanner) {
    const DeviceCase c = GetParam();
    Ostrel().configureSti(c.mode);
    TestDevice device(c.hardwareConfiguration, c.deviceType);
    OpenedPage page(device);
    ASSERT_TRUE(page.IsOpen());
    EXPECT_EQ(page.Text(IDC_INTERFACE_TEXT), c.interfaceText);
    EXPECT_EQ(page.Text(IDC_OPTION_TEXT), c.optionText);

    const FakeStiLog log = StiLog();
    EXPECT_EQ(log.instancesCreated, 1u);
    EXPECT_EQ(log.lastVersion, 2u);
    EXPECT_EQ(log.lastCreateMode, 2u);
    EXPECT_STREQ(log.lastDeviceName, device.info.szDeviceInternalName);
    // With no device there is nothing to lock, reset or write to, so the expectations further down
    // do not apply to this case.
    if (c.mode == kFakeStiNoDevice) {
        EXPECT_EQ(log.devicesCreated, 0u);
        EXPECT_EQ(log.bytesWritten, 0u);
        return;
    }
    EXPECT_EQ(log.lastLockTimeout, 2000u);
    EXPECT_EQ(log.resets, 1u);
    // Fatal on a mismatch, because the next two lines read exactly these bytes: an escape
    // character followed by 'f'.
    ASSERT_EQ(log.bytesWritten, 2u);
    EXPECT_EQ(log.written[0], 0x1B);
    EXPECT_EQ(log.written[1], 'f');
    // The device is closed again before the page shows.
    EXPECT_EQ(log.unlocks, log.locks);
    EXPECT_EQ(log.devicesReleased, log.devicesCreated);
    // An overlong reply is refused after its header: nothing past the 80-byte buffer is asked for.
    EXPECT_LE(log.largestReadRequest, 76u);
}

// Configuration 4 reads as USB and 2 as SCSI, but 2 together with device type 0x00010002 reads as
// 1394, and 8 falls through to the text for an unknown interface. A reply that cannot be used
// leaves the option empty, which differs from 無し, the text for a scanner that answers without an
// option.
INSTANTIATE_TEST_SUITE_P(
    Scanners, PageShowsDevice,
    testing::Values(DeviceCase{"UsbWithAdf", kFakeStiAdf, 4, 0x00010000, L"USB", L"ADF"},
                    DeviceCase{"ScsiWithTpu", kFakeStiTpu, 2, 0x00010000, L"SCSI", L"透過原稿ユニット"},
                    DeviceCase{"AdfBeforeTpu", kFakeStiBoth, 4, 0x00010000, L"USB", L"ADF"},
                    DeviceCase{"ScsiSubtype2Is1394", kFakeStiNoOption, 2, 0x00010002, L"1394", L"無し"},
                    DeviceCase{"OtherInterface", kFakeStiNoOption, 8, 0x00010000, L"不明", L"無し"},
                    DeviceCase{"NoStxLeavesOptionEmpty", kFakeStiNoStx, 4, 0x00010000, L"USB", L""},
                    DeviceCase{"OverlongReplyLeavesOptionEmpty", kFakeStiOverlong, 4, 0x00010000, L"USB", L""},
                    DeviceCase{"NoDevice", kFakeStiNoDevice, 4, 0x00010000, L"未接続", L"不明"}),
    [](const testing::TestParamInfo<DeviceCase>& info) { return info.param.name; });

// The inner scope ends the page's life before the last check. The instance has to stay held while
// the page is open and be released exactly once when it goes.
TEST_F(UtilityPage, ReleasesTheStillImageInstanceWhenDestroyed) {
    TestDevice device(4);
    {
        OpenedPage page(device);
        ASSERT_TRUE(page.IsOpen());
        EXPECT_EQ(StiLog().instancesReleased, 0u);
    }
    EXPECT_EQ(StiLog().instancesReleased, 1u);
}

// A box is ticked when both the stored name and the stored interface code match this device. Each
// of the two is varied alone, and the 100-character name checks that a stored text longer than the
// description simply does not match.
TEST_F(UtilityPage, CheckBoxesFollowTheStoredDefaults) {
    struct Case {
        std::string selection;
        DWORD interfaceCode;
        bool checked;
    };
    for (const Case& c : {Case{"Model 9000 Scanner", 4, true}, Case{"Model 9000 Scanner", 2, false},
                          Case{"Other Scanner", 4, false}, Case{std::string(100, 'M'), 4, false}}) {
        WriteRegistryText(kBrevantKey, "SelectedScanner", c.selection);
        WriteRegistryNumber(kBrevantKey, "PrimaryInterface", c.interfaceCode);
        WriteRegistryText(kHalvaneKey, "SelectedScanner", c.selection);
        WriteRegistryNumber(kHalvaneKey, "PrimaryInterface", c.interfaceCode);
        // Created after the registry writes, since the boxes are examined straight after opening.
        // Device and page go away at the end of each round, so the next case starts with a new
        // page.
        TestDevice device(4);
        OpenedPage page(device);
        ASSERT_TRUE(page.IsOpen());
        EXPECT_EQ(page.Checked(IDC_BREVANT_DEFAULT), c.checked) << c.selection << "/" << c.interfaceCode;
        EXPECT_EQ(page.Checked(IDC_HALVANE_DEFAULT), c.checked) << c.selection << "/" << c.interfaceCode;
        EXPECT_TRUE(page.Enabled(IDC_HALVANE_DEFAULT));
    }
}

// This device is the 1394 case, configuration 2 with subtype 2, and the code stored for it is
// 0x1001, not the plain 2.
TEST_F(UtilityPage, CheckingBrevantAndApplyingStoresThisScanner) {
    TestDevice device(2, 0x00010002);
    OpenedPage page(device);
    ASSERT_TRUE(page.IsOpen());
    // A click toggles the box, so it must start clear for the click to mean choosing this scanner.
    ASSERT_FALSE(page.Checked(IDC_BREVANT_DEFAULT));
    page.Click(IDC_BREVANT_DEFAULT);
    ASSERT_TRUE(page.Checked(IDC_BREVANT_DEFAULT));
    EXPECT_FALSE(ReadRegistryValue(kBrevantKey, "SelectedScanner")) << "only apply writes";
    page.Apply();
    ExpectText(kBrevantKey, "SelectedScanner", "Model 9000 Scanner");
    EXPECT_EQ(ReadRegistryNumber(kBrevantKey, "PrimaryInterface"), 0x1001u);
    // Halvane is installed: its three values are written although its box did not change.
    ExpectText(kHalvaneKey, "SelectedScanner", "");
    // The value 1 goes with an empty scanner name: no default chosen. EnableAutoSearch is 0 here
    // because the box was left alone; it becomes 1 in the test that unticks it.
    EXPECT_EQ(ReadRegistryNumber(kHalvaneKey, "PrimaryInterface"), 1u);
    EXPECT_EQ(ReadRegistryNumber(kHalvaneKey, "EnableAutoSearch"), 0u);
}

// Name and code 4 are stored under both keys first, so both boxes open ticked and the clicks clear
// them.
TEST_F(UtilityPage, UncheckingAndApplyingClearsTheDefaults) {
    for (const char* key : {kBrevantKey, kHalvaneKey}) {
        WriteRegistryText(key, "SelectedScanner", "Model 9000 Scanner");
        WriteRegistryNumber(key, "PrimaryInterface", 4);
    }
    TestDevice device(4);
    OpenedPage page(device);
    ASSERT_TRUE(page.IsOpen());
    ASSERT_TRUE(page.Checked(IDC_BREVANT_DEFAULT));
    ASSERT_TRUE(page.Checked(IDC_HALVANE_DEFAULT));
    page.Click(IDC_BREVANT_DEFAULT);
    page.Click(IDC_HALVANE_DEFAULT);
    page.Apply();
    for (const char* key : {kBrevantKey, kHalvaneKey}) {
        ExpectText(key, "SelectedScanner", "");
        EXPECT_EQ(ReadRegistryNumber(key, "PrimaryInterface"), 1u) << key;
    }
    EXPECT_EQ(ReadRegistryNumber(kHalvaneKey, "EnableAutoSearch"), 1u);
}

// For a USB device the configuration number 4 is stored as it is. The Brevant name is written too,
// as empty text, although that box was not touched.
TEST_F(UtilityPage, CheckingHalvaneStoresThisScannerWithoutAutoSearch) {
    TestDevice device(4);
    OpenedPage page(device);
    ASSERT_TRUE(page.IsOpen());
    page.Click(IDC_HALVANE_DEFAULT);
    page.Apply();
    ExpectText(kHalvaneKey, "SelectedScanner", "Model 9000 Scanner");
    EXPECT_EQ(ReadRegistryNumber(kHalvaneKey, "PrimaryInterface"), 4u);
    EXPECT_EQ(ReadRegistryNumber(kHalvaneKey, "EnableAutoSearch"), 0u);
    ExpectText(kBrevantKey, "SelectedScanner", "");
}

// Overrides the installation made by SetUp, and must do so before the page opens. The absence of
// the whole key is checked, which is stronger than looking for its values one by one.
TEST_F(UtilityPage, WithoutHalvaneItsBoxIsDisabledAndNothingIsWrittenForIt) {
    SetHalvaneInstalled(false);
    TestDevice device(4);
    OpenedPage page(device);
    ASSERT_TRUE(page.IsOpen());
    EXPECT_FALSE(page.Enabled(IDC_HALVANE_DEFAULT));
    page.Click(IDC_BREVANT_DEFAULT);
    page.Apply();
    ExpectText(kBrevantKey, "SelectedScanner", "Model 9000 Scanner");
    HKEY halvane = nullptr;
    EXPECT_NE(RegOpenKeyExA(HKEY_CURRENT_USER, kHalvaneKey, 0, KEY_READ, &halvane), ERROR_SUCCESS);
}

// 120 characters are cut to 79. The second page must compare with the description cut the same
// way, otherwise the full 120 characters would not match the stored 79 and the box would open
// clear.
TEST_F(UtilityPage, OverlongDescriptionIsStoredAs79Bytes) {
    TestDevice device(4, 0x00010000, std::wstring(120, L'D'));
    OpenedPage page(device);
    ASSERT_TRUE(page.IsOpen());
    page.Click(IDC_BREVANT_DEFAULT);
    page.Apply();
    ExpectText(kBrevantKey, "SelectedScanner", std::string(79, 'D'));
    // Opened again, the shortened description still names this scanner.
    OpenedPage again(device);
    EXPECT_TRUE(again.Checked(IDC_BREVANT_DEFAULT));
}

// The 78 letters take 78 bytes and the first katakana needs two more, which makes 80. A plain cut
// at 79 would keep half a character, so the text must end after the letters.
TEST_F(UtilityPage, JapaneseDescriptionIsCutBetweenCharacters) {
    if (GetACP() != 932) GTEST_SKIP() << "needs the Japanese code page (LANG=ja_JP.UTF-8)";
    TestDevice device(4, 0x00010000, std::wstring(78, L'A') + L"スキャナ");
    OpenedPage page(device);
    ASSERT_TRUE(page.IsOpen());
    page.Click(IDC_BREVANT_DEFAULT);
    page.Apply();
    ExpectText(kBrevantKey, "SelectedScanner", std::string(78, 'A'));
}

TEST_F(UtilityPage, ButtonShowsThePressedFaceWhileHeldDown) {
    TestDevice device(4);
    OpenedPage page(device);
    ASSERT_TRUE(page.IsOpen());
    HWND button = GetDlgItem(page.Page(), IDC_CALIBRATE_BUTTON);
    // Pending painting is forced first; without it the pixel could still show the face from before
    // the state change.
    auto corner = [button] {
        UpdateWindow(button);
        HDC dc = GetDC(button);
        const COLORREF colour = GetPixel(dc, 0, 0);
        ReleaseDC(button, dc);
        return colour;
    };
    // Raised: light top-left edge; pressed: dark.
    EXPECT_EQ(corner(), RGB(255, 255, 255));
    // BM_SETSTATE changes the pressed look without a click, so the calibration dialog does not
    // open in the middle of the test.
    SendMessageW(button, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(corner(), RGB(0, 0, 0));
    SendMessageW(button, BM_SETSTATE, FALSE, 0);
    EXPECT_EQ(corner(), RGB(255, 255, 255));
}

TEST_F(UtilityPage, CalibrationButtonOpensTheDialogOverThePage) {
    TestDevice device(4);
    OpenedPage page(device);
    ASSERT_TRUE(page.IsOpen());
    HWND owner = nullptr;
    // The click does not return until the modal dialog is closed, so the owner has to be read by
    // the script while the dialog is up.
    const bool seen = WithCalibrationDialog([&] { page.Click(IDC_CALIBRATE_BUTTON); },
                                            [&](HWND dialog) { owner = GetWindow(dialog, GW_OWNER); }, IDCANCEL);
    EXPECT_TRUE(seen);
    // The owner is the sheet and not the page, because Windows gives a dialog the top-level window
    // above a child window as its owner.
    EXPECT_EQ(owner, GetParent(page.Page()));
}

}  // namespace
