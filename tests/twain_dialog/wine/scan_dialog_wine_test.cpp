// The scan dialog as a user drives it, over the simulated scanner with a feeder: the controls
// hold the scanner's choices, a preview is drawn, a dragged or typed area, Enter, Esc and the
// buttons reach the callbacks with the settings shown, and the texts follow the user's language
// (the test runs in a Japanese session).
#include <windows.h>
// windows.h first: commctrl.h relies on its types.
#include <commctrl.h>
#include <gtest/gtest.h>

#include <cwchar>
#include <memory>
#include <optional>
#include <string>

#include "dialog_resource_ids.h"
#include "scanner_session.h"
#include "win32/scan_dialog.h"

namespace tarnwick::twain_dialog {
namespace {

// Drives a real dialog window with Win32 messages and reads the outcome from its controls, its
// pixels and its callbacks. The suite loads the simulated scanner once and shares one open
// session, while each test gets its own catalogue, callbacks and dialog. Open has to come before
// the helpers that look up controls, since they go through dialog_. Clicks, selections, keys and
// drags go in through the fixture's helpers, and the callbacks leave what they were given in
// scanned_, previewed_ and cancels_ for the test to check.
constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);

// Empties the thread's queue and returns instead of waiting, so messages that were posted and
// paints still due are handled before a test looks at the window.
void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

// Text beyond 255 characters is cut, and a window without text gives an empty string.
std::wstring Text(HWND window) {
    wchar_t text[256] = {};
    GetWindowTextW(window, text, 256);
    return text;
}

class ScanDialogTest : public testing::Test {
protected:
    static void SetUpTestSuite() {
        std::string error;
        // Static members hold plain pointers, so ownership is released here and taken up again by
        // the deletes in TearDownTestSuite.
        stack_ = source::ScannerStack::Load("esc-b8,adf", "", error).release();
        ASSERT_NE(stack_, nullptr) << error;
        session_ = new source::ScannerSession(stack_->Api());
        ASSERT_TRUE(session_->Open(error)) << error;
    }
    static void TearDownTestSuite() {
        // The session works through the stack's Api, so it has to go before the stack.
        delete session_;
        delete stack_;
    }

    void SetUp() override {
        // If the scanner could not be loaded, session_ is still null and the test stops here,
        // before CatalogueOf would dereference it.
        ASSERT_NE(session_, nullptr);
        catalogue_ = source::CatalogueOf(*session_);
        // The callbacks are filled in before Open because the dialog is given them when it is
        // constructed. A test that wants another preview replaces that callback first and then
        // calls Open.
        callbacks_.scan = [this](const ScanSettings& settings) { scanned_ = settings; };
        callbacks_.cancel = [this] { ++cancels_; };
        callbacks_.preview = [this](ScanSource scanSource, PreviewImage& image, std::string& error) {
            previewed_ = scanSource;
            return ScanPreview(*session_, catalogue_, scanSource, image, error);
        };
    }

    void Open(LANGID language = kEnglish, DialogPurpose purpose = DialogPurpose::Scan) {
        // A second Open in the same test replaces the dialog. The new object is constructed first,
        // the old one is destroyed by the assignment, and only then is the new window opened.
        dialog_ = std::make_unique<ScanDialog>(catalogue_, catalogue_.Defaults(), purpose, callbacks_, language);
        // A failed assertion leaves only this helper, not the test that called it.
        ASSERT_TRUE(dialog_->Open(nullptr));
        PumpMessages();
    }
    void TearDown() override {
        // The dialog goes while the callbacks and the catalogue are still alive, and the pump then
        // clears what it left in the queue, so that nothing reaches the next test.
        dialog_.reset();
        PumpMessages();
    }

    HWND Item(int id) const { return GetDlgItem(dialog_->Window(), id); }
    std::wstring ItemText(int id) const { return Text(Item(id)); }
    // Reads the number at the start of the text; a text without one gives 0.
    double Number(int id) const { return std::wcstod(ItemText(id).c_str(), nullptr); }
    void SetText(int id, const wchar_t* text) { SetWindowTextW(Item(id), text); }
    void Click(int id) {
        SendMessageW(Item(id), BM_CLICK, 0, 0);
        PumpMessages();
    }
    void Select(int id, int index) {
        // CB_SETCURSEL does not notify the parent as a user's choice would, so CBN_SELCHANGE is
        // sent by hand. Without it the dialog would not learn of the new selection.
        SendMessageW(Item(id), CB_SETCURSEL, index, 0);
        SendMessageW(dialog_->Window(), WM_COMMAND, MAKEWPARAM(id, CBN_SELCHANGE), reinterpret_cast<LPARAM>(Item(id)));
    }
    // The entries carry their enum value as item data, so tests can identify them whatever
    // language the texts are in.
    int ItemData(int id, int index) const { return static_cast<int>(SendMessageW(Item(id), CB_GETITEMDATA, index, 0)); }
    // A key pressed while `focus` has the keyboard, handed to the dialog as the owner's loop does.
    bool Key(int focus, UINT message, WPARAM key) {
        SetFocus(Item(focus));
        // The message is addressed to the window that really has the focus after SetFocus, as a
        // keyboard message would be.
        MSG msg{GetFocus(), message, key, 0, 0, {}};
        const bool handled = dialog_->HandleMessage(msg);
        PumpMessages();
        return handled;
    }
    // The millimetres of the source's width one pixel of the preview control stands for.
    double MillimetresPerPixel(ScanSource scanSource) const {
        RECT client{};
        GetClientRect(Item(IDC_PREVIEW), &client);
        const AreaMm whole = WholeArea(catalogue_, scanSource);
        // The page keeps its proportions, so the tighter side sets the scale, and that is the side
        // with more millimetres to the pixel. For 200 x 100 mm in 100 x 100 pixels it is max(2, 1)
        // = 2. A client rectangle starts at 0, so right and bottom are its size.
        return std::max(whole.width / client.right, whole.height / client.bottom);
    }
    COLORREF PreviewPixel(int x, int y) const {
        HWND preview = Item(IDC_PREVIEW);
        // Paints whatever is still due now; otherwise GetPixel could read the picture from before
        // the last change.
        UpdateWindow(preview);
        HDC dc = GetDC(preview);
        const COLORREF colour = GetPixel(dc, x, y);
        ReleaseDC(preview, dc);
        return colour;
    }
    void Drag(int x1, int y1, int x2, int y2) {
        HWND preview = Item(IDC_PREVIEW);
        // Sent straight to the control, so the real mouse pointer plays no part. The move goes to
        // the midpoint with the button held, and the release alone carries the end point.
        SendMessageW(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(x1, y1));
        SendMessageW(preview, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM((x1 + x2) / 2, (y1 + y2) / 2));
        SendMessageW(preview, WM_LBUTTONUP, 0, MAKELPARAM(x2, y2));
        PumpMessages();
    }

    static source::ScannerStack* stack_;
    static source::ScannerSession* session_;
    SettingsCatalogue catalogue_;
    ScanDialogCallbacks callbacks_;
    std::unique_ptr<ScanDialog> dialog_;
    // Empty until the scan callback runs, so a test can tell that nothing was scanned from a scan
    // with default settings.
    std::optional<ScanSettings> scanned_;
    std::optional<ScanSource> previewed_;
    int cancels_ = 0;
};

source::ScannerStack* ScanDialogTest::stack_ = nullptr;
source::ScannerSession* ScanDialogTest::session_ = nullptr;

TEST_F(ScanDialogTest, ControlsHoldTheScannersChoices) {
    Open();
    EXPECT_EQ(Text(dialog_->Window()), L"Tarnwick Scan");
    EXPECT_EQ(ItemText(IDOK), L"&Scan");

    ASSERT_EQ(SendMessageW(Item(IDC_MODE), CB_GETCOUNT, 0, 0), static_cast<LRESULT>(source::kModeChoices.size()));
    for (std::size_t i = 0; i < source::kModeChoices.size(); ++i) {
        EXPECT_EQ(ItemData(IDC_MODE, static_cast<int>(i)), static_cast<int>(source::kModeChoices[i].mode)) << i;
    }
    // The selected index is turned into a mode through the item data, so the check does not depend
    // on where the default stands in the list.
    const int mode = static_cast<int>(SendMessageW(Item(IDC_MODE), CB_GETCURSEL, 0, 0));
    EXPECT_EQ(ItemData(IDC_MODE, mode), static_cast<int>(catalogue_.Defaults().mode));

    ASSERT_EQ(catalogue_.sources.size(), 2u) << "the simulator's profile has a feeder";
    ASSERT_EQ(SendMessageW(Item(IDC_SOURCE), CB_GETCOUNT, 0, 0), 2);
    EXPECT_EQ(ItemData(IDC_SOURCE, 0), static_cast<int>(ScanSource::Flatbed));
    EXPECT_EQ(ItemData(IDC_SOURCE, 1), static_cast<int>(ScanSource::Adf));
    EXPECT_EQ(SendMessageW(Item(IDC_SOURCE), CB_GETCURSEL, 0, 0), 0);

    int low = 0, high = 0;
    // UDM_GETRANGE32 returns the limits through the two pointers, not as its result.
    SendMessageW(Item(IDC_RESOLUTION_SPIN), UDM_GETRANGE32, reinterpret_cast<WPARAM>(&low),
                 reinterpret_cast<LPARAM>(&high));
    EXPECT_EQ(low, catalogue_.lowResolution);
    EXPECT_EQ(high, catalogue_.highResolution);
    EXPECT_EQ(ItemText(IDC_RESOLUTION), std::to_wstring(catalogue_.Defaults().resolution));

    // The slider counts in brightness steps, not in the scanner's brightness values.
    const source::IntegerRange steps = source::kBrightness.StepRange();
    EXPECT_EQ(SendMessageW(Item(IDC_BRIGHTNESS), TBM_GETRANGEMIN, 0, 0), steps.low);
    EXPECT_EQ(SendMessageW(Item(IDC_BRIGHTNESS), TBM_GETRANGEMAX, 0, 0), steps.high);
    EXPECT_EQ(ItemText(IDC_BRIGHTNESS_VALUE), L"0");

    const AreaMm flatbed = WholeArea(catalogue_, ScanSource::Flatbed);
    EXPECT_EQ(Number(IDC_AREA_LEFT), 0);
    EXPECT_EQ(Number(IDC_AREA_TOP), 0);
    // The fields hold text, so the tolerance leaves room for a value rounded to one decimal.
    EXPECT_NEAR(Number(IDC_AREA_WIDTH), flatbed.width, 0.05);
    EXPECT_NEAR(Number(IDC_AREA_HEIGHT), flatbed.height, 0.05);
    EXPECT_TRUE(IsWindowEnabled(Item(IDC_PREVIEW_BUTTON)));
}

TEST_F(ScanDialogTest, PreviewDragAndEnterDeliverTheChosenSettings) {
    Open();
    // Taken before any scan, this shows that the page starts out white, so a pixel of another
    // colour later must come from the preview.
    const COLORREF blankPage = PreviewPixel(30, 30);
    EXPECT_EQ(blankPage, RGB(255, 255, 255));
    Click(IDC_PREVIEW_BUTTON);
    ASSERT_EQ(previewed_, ScanSource::Flatbed);
    EXPECT_EQ(ItemText(IDC_STATUS), L"");
    // The chart is drawn on the page: somewhere in its upper part a pixel is not white any more.
    bool drawn = false;
    // Samples every third pixel both ways and stops at the first that is not white.
    for (int y = 2; y < 100 && !drawn; y += 3) {
        for (int x = 2; x < 100 && !drawn; x += 3) drawn = PreviewPixel(x, y) != RGB(255, 255, 255);
    }
    EXPECT_TRUE(drawn) << "the preview scan is drawn";

    Select(IDC_MODE, 1);  // Gray
    SetText(IDC_RESOLUTION, L"600");
    // TBM_SETPOS moves the slider without notifying the parent, so the step reaches the settings
    // only when the dialog reads the slider's position itself.
    SendMessageW(Item(IDC_BRIGHTNESS), TBM_SETPOS, TRUE, 2);
    const double perPixel = MillimetresPerPixel(ScanSource::Flatbed);
    Drag(90, 120, 20, 40);  // from bottom right to top left
    // The corners arrive in reverse order, yet the origin must be the upper left one, (20, 40).
    // The size is 90 - 20 = 70 by 120 - 40 = 80 pixels.
    EXPECT_NEAR(Number(IDC_AREA_LEFT), 20 * perPixel, 0.1);
    EXPECT_NEAR(Number(IDC_AREA_TOP), 40 * perPixel, 0.1);
    EXPECT_NEAR(Number(IDC_AREA_WIDTH), 70 * perPixel, 0.1);
    EXPECT_NEAR(Number(IDC_AREA_HEIGHT), 80 * perPixel, 0.1);

    // The focus is in a text field and not on the button, so this checks that Enter works as the
    // default button from elsewhere in the dialog.
    EXPECT_TRUE(Key(IDC_AREA_TOP, WM_KEYDOWN, VK_RETURN));
    ASSERT_TRUE(scanned_) << "Enter is Scan";
    EXPECT_EQ(scanned_->mode, source::ScanMode::Gray);
    EXPECT_EQ(scanned_->resolution, 600);
    EXPECT_EQ(scanned_->source, ScanSource::Flatbed);
    EXPECT_EQ(scanned_->brightness, source::kBrightness.ValueOfStep(2));
    // All four must be present before they are dereferenced below.
    ASSERT_TRUE(scanned_->area.left && scanned_->area.top && scanned_->area.width && scanned_->area.height);
    EXPECT_NEAR(*scanned_->area.left, 20 * perPixel, 0.1);
    EXPECT_NEAR(*scanned_->area.top, 40 * perPixel, 0.1);
    EXPECT_NEAR(*scanned_->area.width, 70 * perPixel, 0.1);
    EXPECT_NEAR(*scanned_->area.height, 80 * perPixel, 0.1);
    EXPECT_EQ(cancels_, 0);
}

TEST_F(ScanDialogTest, PreviewIsDrawnInItsOwnColours) {
    callbacks_.preview = [](ScanSource, PreviewImage& image, std::string&) {
        image.width = 40;
        image.height = 60;
        image.rgb.clear();
        // The three channels differ, so red and blue in the wrong order would show. Windows
        // bitmaps keep blue first, while the preview's bytes are red first.
        for (int i = 0; i < 40 * 60; ++i) image.rgb.insert(image.rgb.end(), {0x20, 0x40, 0xC0});
        return true;
    };
    Open();
    Click(IDC_PREVIEW_BUTTON);
    // The image covers only 0 to 39 by 0 to 59 at its own size, so this point has its colour only
    // when the image is stretched over the page.
    EXPECT_EQ(PreviewPixel(40, 60), RGB(0x20, 0x40, 0xC0));

    callbacks_.preview = [](ScanSource, PreviewImage&, std::string& error) {
        error = "the scanner went away";
        return false;
    };
    // A new dialog starts without the image of the first one, so the white pixel below belongs to
    // the failed preview alone.
    Open();
    Click(IDC_PREVIEW_BUTTON);
    EXPECT_NE(ItemText(IDC_STATUS).find(L"the scanner went away"), std::wstring::npos) << "the failure is shown";
    EXPECT_EQ(PreviewPixel(40, 60), RGB(255, 255, 255));
}

TEST_F(ScanDialogTest, FeederAreaTypedInIsCutAtItsEdge) {
    Open();
    // Entry 1 is the feeder in this profile, as ControlsHoldTheScannersChoices checks.
    Select(IDC_SOURCE, 1);
    const AreaMm feeder = WholeArea(catalogue_, ScanSource::Adf);
    EXPECT_NEAR(Number(IDC_AREA_HEIGHT), feeder.height, 0.05) << "the feeder's whole area is shown";
    EXPECT_FALSE(IsWindowEnabled(Item(IDC_PREVIEW_BUTTON))) << "a preview would take the sheet";

    SetText(IDC_AREA_LEFT, L"10");
    SetText(IDC_AREA_TOP, L"20.5");
    // Far wider than the feeder: with a left of 10 the width must come back as the feeder's width
    // less 10.
    SetText(IDC_AREA_WIDTH, L"1000");
    // The height keeps the whole feeder height set by the change of source, and is then cut by the
    // top of 20.5.
    SetText(IDC_AREA_HEIGHT, L"not a number");
    Click(IDOK);
    ASSERT_TRUE(scanned_);
    EXPECT_EQ(scanned_->source, ScanSource::Adf);
    EXPECT_EQ(scanned_->area.left, 10);
    EXPECT_EQ(scanned_->area.top, 20.5);
    ASSERT_TRUE(scanned_->area.width && scanned_->area.height);
    EXPECT_NEAR(*scanned_->area.width, feeder.width - 10, 1e-9);
    EXPECT_NEAR(*scanned_->area.height, feeder.height - 20.5, 1e-9) << "a field without a number keeps its value";
}

TEST_F(ScanDialogTest, EscCancelAndClosingCancel) {
    Open();
    EXPECT_TRUE(Key(IDC_MODE, WM_KEYDOWN, VK_ESCAPE));
    // The callback only counts, and the same window goes on to take the next two ways of
    // cancelling. Closing the dialog is therefore left to its owner.
    EXPECT_EQ(cancels_, 1);
    Click(IDCANCEL);
    EXPECT_EQ(cancels_, 2);
    // SC_CLOSE is what the title bar's close button and Alt+F4 send.
    SendMessageW(dialog_->Window(), WM_SYSCOMMAND, SC_CLOSE, 0);
    PumpMessages();
    EXPECT_EQ(cancels_, 3);
    EXPECT_FALSE(scanned_);
}

TEST_F(ScanDialogTest, TabAndMnemonicsMoveTheFocus) {
    Open();
    struct Case {
        int from;
        UINT message;
        WPARAM key;
        int to;
    };
    // WM_SYSCHAR is the message Alt with a letter produces, so 'w' and 'o' stand for Alt+W and
    // Alt+O. Each case sets the focus anew through Key and does not depend on the one before.
    for (const Case c :
         {Case{IDC_MODE, WM_KEYDOWN, VK_TAB, IDC_RESOLUTION}, Case{IDC_AREA_HEIGHT, WM_KEYDOWN, VK_TAB, IDC_BRIGHTNESS},
          Case{IDC_MODE, WM_SYSCHAR, 'w', IDC_AREA_WIDTH}, Case{IDC_MODE, WM_SYSCHAR, 'o', IDC_SOURCE}}) {
        EXPECT_TRUE(Key(c.from, c.message, c.key)) << c.key;
        EXPECT_EQ(GetFocus(), Item(c.to)) << c.key;
    }
}

TEST_F(ScanDialogTest, CollectingSettingsSaysOk) {
    Open(kEnglish, DialogPurpose::CollectSettings);
    EXPECT_EQ(ItemText(IDOK), L"OK");
    // The settings come through the same scan callback whichever purpose the dialog was opened
    // for; only the button's text differs.
    Click(IDOK);
    ASSERT_TRUE(scanned_);
    EXPECT_EQ(scanned_->resolution, catalogue_.Defaults().resolution);
}

TEST_F(ScanDialogTest, JapaneseForAJapaneseUser) {
    // The dialog is about to choose its language from the user's, so the texts below can be
    // expected only in a Japanese session.
    ASSERT_EQ(PRIMARYLANGID(GetUserDefaultUILanguage()), LANG_JAPANESE) << "run with LANG=ja_JP.UTF-8";
    // A language of 0 leaves the choice to the dialog, where the other tests ask for English.
    Open(0);
    EXPECT_EQ(Text(dialog_->Window()), L"Tarnwick スキャン");
    EXPECT_EQ(ItemText(IDOK), L"スキャン(&S)");
    EXPECT_EQ(ItemText(IDCANCEL), L"キャンセル");
    wchar_t item[64] = {};
    // CB_GETLBTEXT is not told the size of the buffer, so the array must be large enough for the
    // entry and its terminating null.
    SendMessageW(Item(IDC_SOURCE), CB_GETLBTEXT, 0, reinterpret_cast<LPARAM>(item));
    EXPECT_STREQ(item, L"原稿台");
    // The Japanese labels keep Latin letters as mnemonics, so Alt+R still leads to the resolution.
    EXPECT_TRUE(Key(IDC_MODE, WM_SYSCHAR, 'r'));
    EXPECT_EQ(GetFocus(), Item(IDC_RESOLUTION));
}

}  // namespace
}  // namespace tarnwick::twain_dialog
