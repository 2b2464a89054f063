// The calibration dialog run modally through the exports, driven by scroll messages and OK or
// Cancel from a timer inside its message loop.
#include <gtest/gtest.h>

#include "ostrel_host.h"
#include "resource_ids.h"

namespace {

const std::string kCalibrationDirectory = "\\TWAIN\\CALIBRAT";
const std::string kCalibrationFile = kCalibrationDirectory + "\\SCREEN.CAL";

// Starts each test without stored settings and without a TWAIN directory, so a value or file found
// later comes from that test. It works on the current user's registry and the actual Windows
// directory; existing VARDO settings and a SCREEN.CAL there are lost.
class CalibrationDialog : public testing::Test {
protected:
    // The order matters, since RemoveDirectoryA takes only empty directories: first the file, then
    // CALIBRAT, then TWAIN. Results are ignored because the items are often absent.
    void SetUp() override {
        ASSERT_NE(Ostrel().screenCalibration, nullptr) << "ostrel.dll beside the test";
        DeleteVardoSettings();
        DeleteFileA(WindowsPath(kCalibrationFile).c_str());
        RemoveDirectoryA(WindowsPath(kCalibrationDirectory).c_str());
        // CALIBRAT can also be a plain file, left by UnwritableFileStillStoresTheIndex, which
        // RemoveDirectoryA does not delete.
        DeleteFileA(WindowsPath(kCalibrationDirectory).c_str());
        RemoveDirectoryA(WindowsPath("\\TWAIN").c_str());
    }
    void TearDown() override { SetUp(); }

    // Runs ScreenCalibration with the script and checks the export's result.
    bool Run(const std::function<void(HWND)>& script, int finalCommand) {
        // The export returns only after the dialog has closed, so the script runs in the middle of
        // that call. A result of 1 is expected after Cancel as well as after OK. The return value
        // tells whether the dialog appeared; without that, the checks inside the script would not
        // have run at all.
        BOOL result = 0;
        const bool seen =
            WithCalibrationDialog([&] { result = Ostrel().screenCalibration(nullptr); }, script, finalCommand);
        EXPECT_EQ(result, 1);
        return seen;
    }
};

COLORREF Grey(int v) {
    return RGB(v, v, v);
}

// Starts at index 10, shown as 2.0. A line step and a page step move the position by one each, to
// 12, shown as 2.2. OK must then store 12 and write the file for gamma 2.2.
TEST_F(CalibrationDialog, OkStoresTheIndexAndWritesTheFileBelowTheWindowsDirectory) {
    WriteRegistryNumber(kScreenCalKey, "GammaIndex", 10);
    // The working directory is noted here and compared at the end, because the export must not
    // leave the process in another one.
    char before[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, before);
    std::wstring shownAtStart;
    ASSERT_TRUE(Run(
        [&](HWND dialog) {
            shownAtStart = DisplayedValue(dialog);
            Scroll(dialog, SB_LINERIGHT);
            Scroll(dialog, SB_PAGERIGHT);
            EXPECT_EQ(DisplayedValue(dialog), L"2.2");
            EXPECT_EQ(ScrollPosition(dialog), 12);
        },
        IDOK));
    EXPECT_EQ(shownAtStart, L"2.0");
    EXPECT_EQ(ReadRegistryNumber(kScreenCalKey, "GammaIndex"), 12u);

    const std::optional<std::vector<BYTE>> file = ReadFileBytes(WindowsPath(kCalibrationFile));
    ASSERT_TRUE(file) << "TWAIN and CALIBRAT are created as needed";
    ASSERT_EQ(file->size(), 835u);
    // The explicit length 7 takes in the zero after the name, at which a plain literal would end.
    EXPECT_EQ(std::string(file->begin(), file->begin() + 7), std::string("SCREEN\0", 7));
    // The header text in the Japanese code page, then zeros up to the curves.
    EXPECT_EQ(std::vector<BYTE>(file->begin() + 16, file->begin() + 22),
              (std::vector<BYTE>{0xBD, 0xB8, 0xD8, 0xB0, 0xDD, 0x00}));
    for (int copy = 0; copy < 3; ++copy) {
        // The curves start at 49, 305 and 561. The levels checked are points of the gamma 2.2
        // curve, for example 128 to 186.
        const int curve = 49 + 256 * copy;
        EXPECT_EQ((*file)[curve + 1], 21) << copy;
        EXPECT_EQ((*file)[curve + 2], 28) << copy;
        EXPECT_EQ((*file)[curve + 128], 186) << copy;
        EXPECT_EQ((*file)[curve + 255], 255) << copy;
    }
    EXPECT_EQ(std::vector<BYTE>(file->begin() + 817, file->end()),
              (std::vector<BYTE>{0x64, 0, 0, 0, 0, 0, 0, 0, 0x64, 0, 0, 0, 0, 0, 0, 0, 0x64, 0}));

    char after[MAX_PATH] = {};
    GetCurrentDirectoryA(MAX_PATH, after);
    EXPECT_STREQ(after, before);
}

// The position is moved to 15 before cancelling, so an unchanged 5 shows that the move was
// dropped. No directory may be created either.
TEST_F(CalibrationDialog, CancelWritesNothing) {
    WriteRegistryNumber(kScreenCalKey, "GammaIndex", 5);
    ASSERT_TRUE(Run([](HWND dialog) { Scroll(dialog, SB_THUMBPOSITION, 15); }, IDCANCEL));
    EXPECT_EQ(ReadRegistryNumber(kScreenCalKey, "GammaIndex"), 5u);
    EXPECT_FALSE(ReadFileBytes(WindowsPath(kCalibrationFile)));
    EXPECT_FALSE(IsDirectory(WindowsPath("\\TWAIN")));
}

TEST_F(CalibrationDialog, ClosingFromTheTitleBarIsCancel) {
    // The close request is handled before the OK that follows it, so OK must find the dialog gone.
    ASSERT_TRUE(Run(
        [](HWND dialog) {
            Scroll(dialog, SB_LINERIGHT);
            SendMessageW(dialog, WM_SYSCOMMAND, SC_CLOSE, 0);
        },
        IDOK));
    // SetUp deleted the value, so its absence shows that neither the close request nor the later
    // OK stored the scrolled index.
    EXPECT_FALSE(ReadRegistryValue(kScreenCalKey, "GammaIndex"));
}

// Nothing is stored, so the dialog opens at index 0, shown as 1.0. Steps to the left stay at 0,
// and a step to the right from 20 stays at 20.
TEST_F(CalibrationDialog, ScrollingStopsAtTheEnds) {
    ASSERT_TRUE(Run(
        [](HWND dialog) {
            EXPECT_EQ(DisplayedValue(dialog), L"1.0");
            Scroll(dialog, SB_LINELEFT);
            Scroll(dialog, SB_PAGELEFT);
            EXPECT_EQ(ScrollPosition(dialog), 0);
            EXPECT_EQ(DisplayedValue(dialog), L"1.0");
            Scroll(dialog, SB_THUMBTRACK, 20);
            Scroll(dialog, SB_LINERIGHT);
            EXPECT_EQ(ScrollPosition(dialog), 20);
            EXPECT_EQ(DisplayedValue(dialog), L"3.0");
        },
        IDOK));
    EXPECT_EQ(ReadRegistryNumber(kScreenCalKey, "GammaIndex"), 20u);
}

// 21 is one above the range and becomes 20. 0xFFFFFFFF must become 0: it counts as -1, below the
// range, and not as a huge number above it.
TEST_F(CalibrationDialog, StoredIndexOutsideTheRangeIsClamped) {
    struct Case {
        DWORD stored;
        const wchar_t* shown;
        int position;
    };
    for (const Case c : {Case{21, L"3.0", 20}, Case{0xFFFFFFFF, L"1.0", 0}}) {
        WriteRegistryNumber(kScreenCalKey, "GammaIndex", c.stored);
        ASSERT_TRUE(Run(
            [&](HWND dialog) {
                EXPECT_EQ(DisplayedValue(dialog), c.shown) << c.stored;
                EXPECT_EQ(ScrollPosition(dialog), c.position) << c.stored;
            },
            IDCANCEL));
    }
}

TEST_F(CalibrationDialog, StripesAlternatePatternAndGreyAndScrollingRepaintsOnlyTheGrey) {
    WriteRegistryNumber(kScreenCalKey, "GammaIndex", 4);
    ASSERT_TRUE(Run(
        [](HWND dialog) {
            // Pattern rows 0-15: white where row + column is even.
            EXPECT_EQ(StripePixel(dialog, 0, 0), Grey(255));
            EXPECT_EQ(StripePixel(dialog, 1, 0), Grey(0));
            EXPECT_EQ(StripePixel(dialog, 0, 1), Grey(0));
            EXPECT_EQ(StripePixel(dialog, 7, 15), Grey(255));
            // Grey rows 16-31 in the table's level for index 4.
            EXPECT_EQ(StripePixel(dialog, 0, 16), Grey(128));
            EXPECT_EQ(StripePixel(dialog, 20, 31), Grey(128));
            // Row 32 starts the next pattern stripe: 1 + 32 is odd, so the pixel is black, where a
            // grey stripe would show 128.
            EXPECT_EQ(StripePixel(dialog, 1, 32), Grey(0));

            // Moves from index 4 to 5, whose grey level is 136 instead of 128. The pattern pixels
            // must read the same as before.
            Scroll(dialog, SB_LINERIGHT);
            EXPECT_EQ(StripePixel(dialog, 0, 16), Grey(136));
            EXPECT_EQ(StripePixel(dialog, 20, 31), Grey(136));
            EXPECT_EQ(StripePixel(dialog, 0, 0), Grey(255));
            EXPECT_EQ(StripePixel(dialog, 1, 0), Grey(0));
        },
        IDCANCEL));
}

TEST_F(CalibrationDialog, UnwritableFileStillStoresTheIndex) {
    // CALIBRAT is a file: the directory cannot be made, so SCREEN.CAL cannot be created.
    CreateDirectoryA(WindowsPath("\\TWAIN").c_str(), nullptr);
    HANDLE blocker = CreateFileA(WindowsPath(kCalibrationDirectory).c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL, nullptr);
    // Only the file's existence is needed. With the handle closed, the clean-up can delete it.
    CloseHandle(blocker);
    // Run still expects the export to return 1, so the failed file write does not show in the
    // result.
    ASSERT_TRUE(Run([](HWND dialog) { Scroll(dialog, SB_THUMBPOSITION, 7); }, IDOK));
    EXPECT_EQ(ReadRegistryNumber(kScreenCalKey, "GammaIndex"), 7u);
    EXPECT_FALSE(IsDirectory(WindowsPath(kCalibrationDirectory)));
    EXPECT_FALSE(ReadFileBytes(WindowsPath(kCalibrationFile)));
}

// Calls the other export directly, since Run is tied to ScreenCalibration. One line step from the
// default 0 must store 1.
TEST_F(CalibrationDialog, SetupSupportRunsTheSameDialog) {
    ASSERT_NE(Ostrel().setupSupport, nullptr);
    BOOL result = 0;
    EXPECT_TRUE(WithCalibrationDialog([&] { result = Ostrel().setupSupport(nullptr, 1, 2, 3); },
                                      [](HWND dialog) { Scroll(dialog, SB_LINERIGHT); }, IDOK));
    EXPECT_EQ(result, 1);
    EXPECT_EQ(ReadRegistryNumber(kScreenCalKey, "GammaIndex"), 1u);
    // A missing file counts as empty here, so the test fails with size 0 instead of reading an
    // empty optional.
    EXPECT_EQ(ReadFileBytes(WindowsPath(kCalibrationFile)).value_or(std::vector<BYTE>()).size(), 835u);
}

}  // namespace
