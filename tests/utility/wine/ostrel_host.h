#pragma once

// Test host helpers: load ostrel.dll and the fake sti.dll beside this executable, drive the
// property page and the modal calibration dialog through real window messages, and inspect the
// registry and the Windows directory of the Wine prefix.

#include <windows.h>
// windows.h first: these rely on its types.
#include <prsht.h>
#include <sti.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "fake_sti.h"

using EnumStiPropPagesFunction = BOOL(WINAPI*)(PSTI_DEVICE_INFORMATIONW, LPFNADDPROPSHEETPAGE, LPARAM);
using ScreenCalibrationFunction = BOOL(WINAPI*)(HWND);
using SetupSupportFunction = BOOL(WINAPI*)(HWND, DWORD, DWORD, DWORD);

struct OstrelExports {
    EnumStiPropPagesFunction enumStiPropPages = nullptr;
    ScreenCalibrationFunction screenCalibration = nullptr;
    SetupSupportFunction setupSupport = nullptr;
    FakeStiConfigureFunction configureSti = nullptr;
    FakeStiReadLogFunction readStiLog = nullptr;
};

// Loaded once per process; every pointer is null when a library or export is missing.
const OstrelExports& Ostrel();

FakeStiLog StiLog();

// ---- registry (current user) ----
inline constexpr const char* kBrevantKey = "Software\\VARDO\\Brevant";
inline constexpr const char* kHalvaneKey = "Software\\VARDO\\Halvane";
inline constexpr const char* kScreenCalKey = "SOFTWARE\\VARDO\\SCREENCAL";

struct RegistryValue {
    DWORD type = 0;
    std::vector<BYTE> data;
};
void DeleteVardoSettings();
std::optional<RegistryValue> ReadRegistryValue(const char* key, const char* name);
// The value's data as the registry keeps it (text in UTF-16, nothing added).
std::optional<RegistryValue> ReadRegistryValueWide(const char* key, const char* name);
std::optional<DWORD> ReadRegistryNumber(const char* key, const char* name);
void WriteRegistryText(const char* key, const char* name, const std::string& text);
void WriteRegistryNumber(const char* key, const char* name, DWORD value);

// ---- Windows directory ----
std::string WindowsPath(const std::string& relative);
void SetHalvaneInstalled(bool installed);
std::optional<std::vector<BYTE>> ReadFileBytes(const std::string& path);
bool IsDirectory(const std::string& path);

// ---- windows ----
void PumpMessages();

// A device as the control panel describes it.
struct TestDevice {
    explicit TestDevice(DWORD hardwareConfiguration, DWORD deviceType = 0x00010000,
                        std::wstring description = L"Model 9000 Scanner");
    STI_DEVICE_INFORMATIONW info{};
    std::wstring description;
};

// The utility page in a modeless property sheet, as the control panel shows it.
class OpenedPage {
public:
    explicit OpenedPage(TestDevice& device);
    ~OpenedPage();
    OpenedPage(const OpenedPage&) = delete;
    OpenedPage& operator=(const OpenedPage&) = delete;

    bool IsOpen() const { return page_ != nullptr; }
    HWND Page() const { return page_; }
    std::wstring Text(int control) const;
    bool Checked(int control) const;
    bool Enabled(int control) const;
    void Click(int control);
    void Apply();

private:
    HWND sheet_ = nullptr;
    HWND page_ = nullptr;
};

// Calls `open`, which runs the calibration dialog modally, and plays `script` against the
// dialog once it is visible, then closes it with `finalCommand` (IDOK or IDCANCEL). Returns
// whether the dialog was seen.
bool WithCalibrationDialog(const std::function<void()>& open, const std::function<void(HWND)>& script,
                           int finalCommand);

// The calibration dialog's state as a user sees it.
std::wstring DisplayedValue(HWND dialog);
int ScrollPosition(HWND dialog);
void Scroll(HWND dialog, unsigned request, unsigned position = 0);
// The colour of a pixel of the stripe area after pending painting is done.
COLORREF StripePixel(HWND dialog, int x, int y);
