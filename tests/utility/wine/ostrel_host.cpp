/*
 * Gives the tests access to ostrel.dll and to what it leaves behind in the registry, the Windows
 * directory and its windows. The DLLs are loaded once, on first use, and their exports are shared
 * by all callers through Ostrel. A property page is tested by handing a TestDevice to an
 * OpenedPage, which shows the page in a modeless sheet and pumps messages itself. The calibration
 * dialog is modal and blocks its caller, so WithCalibrationDialog plays a script from a timer that
 * the dialog's own message loop serves.
 */
#include "ostrel_host.h"

#include <commctrl.h>

#include "resource_ids.h"

namespace {

// Yields null when the module did not load or lacks the export, so a test can check the pointer.
// The detour through void (*)() keeps compilers from warning about a cast between unlike function
// types.
template <typename Function>
Function Export(HMODULE module, const char* name) {
    if (module == nullptr) return nullptr;
    return reinterpret_cast<Function>(reinterpret_cast<void (*)()>(GetProcAddress(module, name)));
}

OstrelExports LoadOstrel() {
    // The fake first: ostrel.dll must find this sti.dll, not the system's.
    HMODULE sti = LoadLibraryA("sti.dll");
    // Windows resolves a bare DLL name to a module already loaded under that name, which is why
    // the order counts. Neither module is freed, so the function pointers stay valid.
    HMODULE ostrel = LoadLibraryA("ostrel.dll");
    OstrelExports exports;
    exports.enumStiPropPages = Export<EnumStiPropPagesFunction>(ostrel, "EnumStiPropPages");
    exports.screenCalibration = Export<ScreenCalibrationFunction>(ostrel, "ScreenCalibration");
    exports.setupSupport = Export<SetupSupportFunction>(ostrel, "SetupSupport");
    exports.configureSti = Export<FakeStiConfigureFunction>(sti, "FakeStiConfigure");
    exports.readStiLog = Export<FakeStiReadLogFunction>(sti, "FakeStiReadLog");
    return exports;
}

// Needs a full path with a drive letter: the search starts at 3 to skip "C:\". For
// C:\WINDOWS\TWAIN_32\MORTIX the loop makes C:\WINDOWS and C:\WINDOWS\TWAIN_32, and the last call
// makes the full path. Directories that exist already just make the call fail, which is ignored.
void CreateDirectories(const std::string& path) {
    for (std::size_t slash = path.find('\\', 3); slash != std::string::npos; slash = path.find('\\', slash + 1)) {
        CreateDirectoryA(path.substr(0, slash).c_str(), nullptr);
    }
    CreateDirectoryA(path.c_str(), nullptr);
}

// The LPARAM carries the caller's vector, which therefore has to live until the enumeration
// returns.
BOOL CALLBACK CollectPage(HPROPSHEETPAGE page, LPARAM pages) {
    reinterpret_cast<std::vector<HPROPSHEETPAGE>*>(pages)->push_back(page);
    return TRUE;
}

// The dialog script run from a timer inside the dialog's modal loop.
struct DialogScript {
    // Points to the function given to WithCalibrationDialog and is valid only during that call.
    const std::function<void(HWND)>* play = nullptr;
    int finalCommand = IDCANCEL;
    bool seen = false;
    DWORD startTick = 0;
};
// A timer callback has no parameter for user data, so the script reaches PlayScript through this
// pointer. Only one dialog can be scripted at a time.
DialogScript* currentScript = nullptr;

constexpr DWORD kDialogWaitMs = 120000;
constexpr DWORD kPageWaitMs = 30000;

// Runs on every timer tick until the dialog is visible, then plays the script once. #32770 is the
// window class of standard dialogs.
void CALLBACK PlayScript(HWND, UINT, UINT_PTR timer, DWORD) {
    DialogScript& script = *currentScript;
    HWND dialog = FindWindowW(L"#32770", L"Screen Calibration");
    if (dialog == nullptr || !IsWindowVisible(dialog)) {
        // Gives up after 120 seconds and leaves seen false. The unsigned difference stays right
        // when the tick count wraps.
        if (GetTickCount() - script.startTick > kDialogWaitMs) KillTimer(nullptr, timer);
        return;
    }
    // Stopped before the script plays, because a message loop run by the script's messages could
    // otherwise fire the timer again and start it a second time.
    KillTimer(nullptr, timer);
    script.seen = true;
    (*script.play)(dialog);
    // Posted, not sent, so the dialog handles the button only after this callback has returned.
    // The parameters are those of a real click: id, BN_CLICKED and the button's handle.
    PostMessageW(dialog, WM_COMMAND, MAKEWPARAM(script.finalCommand, BN_CLICKED),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, script.finalCommand)));
}

}  // namespace

const OstrelExports& Ostrel() {
    static const OstrelExports exports = LoadOstrel();
    return exports;
}

// Needs the fake sti.dll to be loaded, since the pointer is called without a check.
FakeStiLog StiLog() {
    FakeStiLog log{};
    Ostrel().readStiLog(&log);
    return log;
}

// Removes the key with everything below it; a key that does not exist is fine.
void DeleteVardoSettings() {
    RegDeleteTreeA(HKEY_CURRENT_USER, "Software\\VARDO");
}

namespace {

// Reads a value of a key under the current user through `query`, which is RegQueryValueExA or
// RegQueryValueExW bound to the value's name.
template <typename Query>
std::optional<RegistryValue> ReadValueWith(const char* key, Query query) {
    HKEY opened = nullptr;
    if (RegOpenKeyExA(HKEY_CURRENT_USER, key, 0, KEY_READ, &opened) != ERROR_SUCCESS) return std::nullopt;
    RegistryValue value;
    DWORD size = 0;
    // The first query has no buffer and only asks for the size in bytes; the second one fetches
    // the data.
    LONG result = query(opened, &value.type, nullptr, &size);
    if (result == ERROR_SUCCESS) {
        value.data.resize(size);
        result = query(opened, &value.type, value.data.data(), &size);
        // The second query may report fewer bytes than the first, so the buffer is cut to what was
        // really delivered.
        value.data.resize(size);
    }
    RegCloseKey(opened);
    if (result != ERROR_SUCCESS) return std::nullopt;
    return value;
}

}  // namespace

std::optional<RegistryValue> ReadRegistryValue(const char* key, const char* name) {
    return ReadValueWith(key, [name](HKEY opened, DWORD* type, BYTE* data, DWORD* size) {
        return RegQueryValueExA(opened, name, nullptr, type, data, size);
    });
}

// The wide query returns text as UTF-16, where the ANSI one would convert it to the system code
// page. The data is still counted in bytes, two per UTF-16 unit. The name may have up to 63
// characters.
std::optional<RegistryValue> ReadRegistryValueWide(const char* key, const char* name) {
    wchar_t wideName[64] = {};
    MultiByteToWideChar(CP_ACP, 0, name, -1, wideName, 64);
    return ReadValueWith(key, [&wideName](HKEY opened, DWORD* type, BYTE* data, DWORD* size) {
        return RegQueryValueExW(opened, wideName, nullptr, type, data, size);
    });
}

std::optional<DWORD> ReadRegistryNumber(const char* key, const char* name) {
    const std::optional<RegistryValue> value = ReadRegistryValue(key, name);
    // A value of another type or size counts as missing, so the copy below always has exactly four
    // bytes to read.
    if (!value || value->type != REG_DWORD || value->data.size() != sizeof(DWORD)) return std::nullopt;
    DWORD number = 0;
    memcpy(&number, value->data.data(), sizeof number);
    return number;
}

// Creates the key if needed, or opens the existing one. The size includes the closing zero, which
// REG_SZ data is expected to contain.
void WriteRegistryText(const char* key, const char* name, const std::string& text) {
    HKEY created = nullptr;
    RegCreateKeyA(HKEY_CURRENT_USER, key, &created);
    RegSetValueExA(created, name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.c_str()),
                   static_cast<DWORD>(text.size() + 1));
    RegCloseKey(created);
}

void WriteRegistryNumber(const char* key, const char* name, DWORD value) {
    HKEY created = nullptr;
    RegCreateKeyA(HKEY_CURRENT_USER, key, &created);
    RegSetValueExA(created, name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&value), sizeof value);
    RegCloseKey(created);
}

// The relative part must start with a backslash, because Windows returns its directory without one
// at the end.
std::string WindowsPath(const std::string& relative) {
    char directory[MAX_PATH] = {};
    GetWindowsDirectoryA(directory, MAX_PATH);
    return directory + relative;
}

// Installing creates an empty MORTIX.EXE, after making its directories, which CreateFileA would
// not do. Uninstalling deletes only the file and leaves the directories.
void SetHalvaneInstalled(bool installed) {
    const std::string program = WindowsPath("\\TWAIN_32\\MORTIX\\MORTIX.EXE");
    if (!installed) {
        DeleteFileA(program.c_str());
        return;
    }
    CreateDirectories(WindowsPath("\\TWAIN_32\\MORTIX"));
    HANDLE file =
        CreateFileA(program.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(file);
}

// No value means the file could not be opened, while an empty file gives an empty vector. Since
// only reading is shared, a file that is still open for writing cannot be opened here either.
std::optional<std::vector<BYTE>> ReadFileBytes(const std::string& path) {
    HANDLE file = CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING, 0, nullptr);
    if (file == INVALID_HANDLE_VALUE) return std::nullopt;
    std::vector<BYTE> bytes(GetFileSize(file, nullptr));
    DWORD read = 0;
    ReadFile(file, bytes.data(), static_cast<DWORD>(bytes.size()), &read, nullptr);
    CloseHandle(file);
    bytes.resize(read);
    return bytes;
}

bool IsDirectory(const std::string& path) {
    const DWORD attributes = GetFileAttributesA(path.c_str());
    // INVALID_FILE_ATTRIBUTES has all bits set, so without the first test a missing path would
    // pass as a directory.
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

// Handles what is waiting in this thread's queue and returns when it is empty; it does not wait
// for new messages.
void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

TestDevice::TestDevice(DWORD hardwareConfiguration, DWORD deviceType, std::wstring text)
    : description(std::move(text)) {
    info.dwSize = sizeof info;
    info.DeviceType = deviceType;
    lstrcpyW(info.szDeviceInternalName, L"{6BDD1FC6-810F-11D0-BEC7-08002BE2092F}\\0007");
    info.dwHardwareConfiguration = hardwareConfiguration;
    // The pointer leads into this object's own description, so the object must stay alive and in
    // place while info is in use.
    info.pszDeviceDescription = description.data();
}

OpenedPage::OpenedPage(TestDevice& device) {
    std::vector<HPROPSHEETPAGE> pages;
    // Exactly one page is expected for the device; otherwise no sheet is opened.
    if (!Ostrel().enumStiPropPages(&device.info, CollectPage, reinterpret_cast<LPARAM>(&pages)) || pages.size() != 1) {
        return;
    }
    PROPSHEETHEADERA header = {};
    header.dwSize = sizeof header;
    // Modeless, so PropertySheetA returns the window handle at once and the test can work the page
    // from the same thread.
    header.dwFlags = PSH_MODELESS;
    header.pszCaption = "Scanner";
    header.nPages = 1;
    header.phpage = pages.data();
    sheet_ = reinterpret_cast<HWND>(PropertySheetA(&header));
    // PropertySheetA reports failure as -1. Turning that into null keeps the destructor from
    // treating it as a window.
    if (sheet_ == nullptr || sheet_ == reinterpret_cast<HWND>(-1)) {
        sheet_ = nullptr;
        return;
    }
    // The sheet may create its page from a posted message: wait for it a while.
    const DWORD start = GetTickCount();
    while ((page_ = PropSheet_GetCurrentPageHwnd(sheet_)) == nullptr && GetTickCount() - start < kPageWaitMs) {
        PumpMessages();
        Sleep(20);
    }
}

// Pumping after the destruction clears messages that closing the sheet has left in the queue.
OpenedPage::~OpenedPage() {
    if (sheet_ != nullptr) DestroyWindow(sheet_);
    PumpMessages();
}

std::wstring OpenedPage::Text(int control) const {
    wchar_t text[256] = {};
    GetDlgItemTextW(page_, control, text, 256);
    return text;
}

bool OpenedPage::Checked(int control) const {
    return IsDlgButtonChecked(page_, control) == BST_CHECKED;
}

bool OpenedPage::Enabled(int control) const {
    return IsWindowEnabled(GetDlgItem(page_, control)) != FALSE;
}

// The click is sent and so handled before the call returns; the pump then deals with messages
// posted in response.
void OpenedPage::Click(int control) {
    SendMessageW(GetDlgItem(page_, control), BM_CLICK, 0, 0);
    PumpMessages();
}

void OpenedPage::Apply() {
    PropSheet_Apply(sheet_);
    PumpMessages();
}

// `open` must run the dialog's modal loop on this thread, because the timer belongs to no window
// and fires only while this thread handles messages. The result tells whether the dialog appeared
// and the script was played.
bool WithCalibrationDialog(const std::function<void()>& open, const std::function<void(HWND)>& script,
                           int finalCommand) {
    DialogScript run;
    run.play = &script;
    run.finalCommand = finalCommand;
    run.startTick = GetTickCount();
    // Points to a local variable, so it is cleared again before returning.
    currentScript = &run;
    SetTimer(nullptr, 0, 50, PlayScript);
    open();
    currentScript = nullptr;
    return run.seen;
}

std::wstring DisplayedValue(HWND dialog) {
    wchar_t text[32] = {};
    GetDlgItemTextW(dialog, IDC_GAMMA_VALUE, text, 32);
    return text;
}

int ScrollPosition(HWND dialog) {
    return GetScrollPos(GetDlgItem(dialog, IDC_GAMMA_SCROLL), SB_CTL);
}

// Sends the dialog the message its scroll bar would send, with the request in the low word and the
// position in the high word. The position matters only for thumb requests. The dialog has handled
// it when the call returns, so the new value can be read at once.
void Scroll(HWND dialog, unsigned request, unsigned position) {
    SendMessageW(dialog, WM_HSCROLL, MAKEWPARAM(request, position),
                 reinterpret_cast<LPARAM>(GetDlgItem(dialog, IDC_GAMMA_SCROLL)));
}

COLORREF StripePixel(HWND dialog, int x, int y) {
    HWND stripes = GetDlgItem(dialog, IDC_STRIPE_AREA);
    // Forces an outstanding repaint now; otherwise the pixel could still show the state before the
    // last scroll.
    UpdateWindow(stripes);
    HDC dc = GetDC(stripes);
    const COLORREF colour = GetPixel(dc, x, y);
    ReleaseDC(stripes, dc);
    return colour;
}
