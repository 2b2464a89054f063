// Shows the scan dialog in English over the simulated scanner, with a preview and a dragged area,
// for a screenshot. Writes "ready.dialog" in the current directory once the window is painted and
// keeps it open until "done.dialog" appears there (or ten minutes pass).
#include <windows.h>

#include <memory>
#include <string>

#include "dialog_resource_ids.h"
#include "scanner_session.h"
#include "win32/scan_dialog.h"

namespace {

using namespace tarnwick;

constexpr DWORD kHoldMs = 600000;

void PumpMessages() {
    MSG message;
    while (PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
        TranslateMessage(&message);
        DispatchMessageW(&message);
    }
}

}  // namespace

int main() {
    std::string error;
    const std::unique_ptr<source::ScannerStack> stack = source::ScannerStack::Load("esc-b8,adf", "", error);
    if (!stack) return 1;
    source::ScannerSession session(stack->Api());
    if (!session.Open(error)) return 1;
    const source::SettingsCatalogue catalogue = source::CatalogueOf(session);

    twain_dialog::ScanDialogCallbacks callbacks;
    callbacks.preview = [&](source::ScanSource scanSource, twain_dialog::PreviewImage& image, std::string& failure) {
        return twain_dialog::ScanPreview(session, catalogue, scanSource, image, failure);
    };
    twain_dialog::ScanDialog dialog(catalogue, catalogue.Defaults(), twain_dialog::DialogPurpose::Scan, callbacks,
                                    MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US));
    if (!dialog.Open(nullptr)) return 1;
    HWND window = dialog.Window();
    SetWindowPos(window, nullptr, 8, 8, 0, 0, SWP_NOSIZE | SWP_NOZORDER);
    SendMessageW(GetDlgItem(window, IDC_PREVIEW_BUTTON), BM_CLICK, 0, 0);
    HWND preview = GetDlgItem(window, IDC_PREVIEW);
    SendMessageW(preview, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(20, 30));
    SendMessageW(preview, WM_LBUTTONUP, 0, MAKELPARAM(200, 260));
    SetFocus(GetDlgItem(window, IDC_MODE));
    PumpMessages();
    UpdateWindow(window);

    HANDLE ready =
        CreateFileA("ready.dialog", GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
    CloseHandle(ready);
    const DWORD start = GetTickCount();
    while (GetFileAttributesA("done.dialog") == INVALID_FILE_ATTRIBUTES && GetTickCount() - start < kHoldMs) {
        PumpMessages();
        Sleep(100);
    }
    return 0;
}
