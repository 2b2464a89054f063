/*
 * Builds one property sheet page for a device and runs its dialog. The device pointer given to
 * AddUtilityPage travels as the page's lParam, reaches OnInit with WM_INITDIALOG and is kept in
 * DWLP_USER, where clicks read it back; the structure is not copied here, so it must outlive the
 * page. OnInit fills the file-level objects the other handlers share. Clicks change
 * defaultScanners in memory, PSN_APPLY passes a registry store to it, and WM_DESTROY releases the
 * service and the button faces.
 */
#include "utility_page.h"

#include <commctrl.h>

#include <cstddef>
#include <string>

#include "../core/default_scanners.h"
#include "../core/interface_code.h"
#include "../core/scanner_text.h"
#include "../resource_ids.h"
#include "button_faces.h"
#include "calibration_dialog.h"
#include "halvane_check.h"
#include "module.h"
#include "registry_store.h"
#include "still_image.h"

namespace ostrel {

namespace {

// Module state for the one page that is open at a time.
StillImage stillImage;
ButtonFaces buttonFaces;
DefaultScanners defaultScanners;

// The page description is the 48-byte version, up to and including the header subtitle.
constexpr UINT kPageDescriptionSize = 48;
// With 4-byte pointers the subtitle starts at offset 44 and ends at 48. Wider pointers move it, so
// a 64-bit build stops here.
static_assert(offsetof(PROPSHEETPAGEA, pszHeaderSubTitle) + sizeof(LPCSTR) == kPageDescriptionSize);

// Handed to ShortenDescription as its lead-byte test. It asks about the system ANSI code page, the
// same one CP_ACP selects for the conversion below.
bool IsLeadByte(unsigned char byte) {
    return IsDBCSLeadByte(byte) != FALSE;
}

std::string AnsiDescription(const wchar_t* description) {
    if (description == nullptr) return std::string();
    // A length of -1 makes the count include the terminator: "AB" gives 3, and the resize below
    // cuts the text back to 2.
    const int size = WideCharToMultiByte(CP_ACP, 0, description, -1, nullptr, 0, nullptr, nullptr);
    if (size <= 0) return std::string();
    std::string text(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_ACP, 0, description, -1, text.data(), size, nullptr, nullptr);
    text.resize(static_cast<std::size_t>(size) - 1);
    return ShortenDescription(std::move(text), IsLeadByte);
}

ScannerIdentity IdentityOf(const STI_DEVICE_INFORMATIONW& device) {
    return ScannerIdentity{AnsiDescription(device.pszDeviceDescription),
                           InterfaceCode(device.dwHardwareConfiguration, device.DeviceType)};
}

// Null when the page was made without a device, so callers must check.
const STI_DEVICE_INFORMATIONW* StoredDevice(HWND page) {
    return reinterpret_cast<const STI_DEVICE_INFORMATIONW*>(GetWindowLongPtrW(page, DWLP_USER));
}

void ShowText(HWND page, int control, UINT stringId) {
    SetDlgItemTextW(page, control, LoadWideText(stringId).c_str());
}

// Needs stillImage.Create() to have run, since the service instance comes from there. When the
// device opens but its status request fails, the option text stays as it was.
void ShowDeviceAnswer(HWND page, const STI_DEVICE_INFORMATIONW& device, std::uint32_t interfaceCode) {
    const DeviceAnswer answer = AskDevice(stillImage.Instance(), device);
    if (!answer.opened) {
        ShowText(page, IDC_INTERFACE_TEXT, IDS_NOT_CONNECTED);
        ShowText(page, IDC_OPTION_TEXT, IDS_UNIDENTIFIED);
        return;
    }
    ShowText(page, IDC_INTERFACE_TEXT, static_cast<UINT>(InterfaceStringId(interfaceCode)));
    if (answer.optionStringId) ShowText(page, IDC_OPTION_TEXT, static_cast<UINT>(*answer.optionStringId));
}

void OnInit(HWND page, const PROPSHEETPAGEA& description) {
    HCURSOR previousCursor = SetCursor(LoadCursor(nullptr, IDC_WAIT));
    stillImage.Create();
    SetWindowLongPtrW(page, DWLP_USER, description.lParam);
    buttonFaces.Load(OstrelModule());
    const auto* device = reinterpret_cast<const STI_DEVICE_INFORMATIONW*>(description.lParam);
    // Without a device an empty identity is compared with the stored defaults, so the boxes below
    // can still be set.
    const ScannerIdentity scanner = device != nullptr ? IdentityOf(*device) : ScannerIdentity{};

    RegistryStore store;
    const bool halvanePresent = HalvanePresent();
    defaultScanners.Load(store, LoadAnsiText(IDS_BREVANT_KEY), LoadAnsiText(IDS_HALVANE_KEY), halvanePresent);
    CheckDlgButton(page, IDC_BREVANT_DEFAULT, defaultScanners.Brevant().Names(scanner) ? BST_CHECKED : BST_UNCHECKED);
    if (halvanePresent) {
        CheckDlgButton(page, IDC_HALVANE_DEFAULT,
                       defaultScanners.Halvane().Names(scanner) ? BST_CHECKED : BST_UNCHECKED);
    } else {
        // The box stays visible but cannot be clicked, so ChooseHalvane is not reached from it.
        EnableWindow(GetDlgItem(page, IDC_HALVANE_DEFAULT), FALSE);
    }

    if (device != nullptr) {
        ShowDeviceAnswer(page, *device, scanner.interfaceCode);
    } else {
        ShowText(page, IDC_INTERFACE_TEXT, IDS_NOT_CONNECTED);
        ShowText(page, IDC_OPTION_TEXT, IDS_UNIDENTIFIED);
    }
    SetCursor(previousCursor);
}

// Only the clicked box changes its program's choice; the registry follows on apply.
void OnDefaultBoxClicked(HWND page, int box) {
    const STI_DEVICE_INFORMATIONW* device = StoredDevice(page);
    const ScannerIdentity scanner = device != nullptr ? IdentityOf(*device) : ScannerIdentity{};
    const bool chosen = IsDlgButtonChecked(page, box) == BST_CHECKED;
    if (box == IDC_BREVANT_DEFAULT) {
        defaultScanners.ChooseBrevant(chosen, scanner);
    } else {
        defaultScanners.ChooseHalvane(chosen, scanner);
    }
    // Enables the sheet's Apply button.
    PropSheet_Changed(GetParent(page), page);
}

BOOL OnCommand(HWND page, WPARAM wParam) {
    if (HIWORD(wParam) != BN_CLICKED) return FALSE;
    switch (LOWORD(wParam)) {
        case IDC_BREVANT_DEFAULT:
        case IDC_HALVANE_DEFAULT:
            OnDefaultBoxClicked(page, LOWORD(wParam));
            return TRUE;
        case IDC_CALIBRATE_BUTTON:
            RunCalibrationDialog(page);
            return TRUE;
        default:
            return FALSE;
    }
}

BOOL OnNotify(HWND page, const NMHDR& notification) {
    if (notification.code != static_cast<UINT>(PSN_APPLY)) return FALSE;
    RegistryStore store;
    defaultScanners.Apply(store);
    // A dialog procedure passes a notification's result through DWLP_MSGRESULT and returns TRUE to
    // have it used. PSNRET_NOERROR accepts the apply.
    SetWindowLongPtrW(page, DWLP_MSGRESULT, PSNRET_NOERROR);
    return TRUE;
}

void OnDestroy() {
    stillImage.Release();
    buttonFaces.Delete();
}

INT_PTR CALLBACK UtilityPageProc(HWND page, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            // For a property sheet page lParam points to the page description, not to the device;
            // the device pointer is in that description's own lParam.
            OnInit(page, *reinterpret_cast<const PROPSHEETPAGEA*>(lParam));
            return TRUE;
        case WM_COMMAND:
            return OnCommand(page, wParam);
        case WM_NOTIFY:
            return OnNotify(page, *reinterpret_cast<const NMHDR*>(lParam));
        case WM_DRAWITEM:
            // Sent for owner-drawn controls, with the control's identifier in wParam.
            if (wParam != IDC_CALIBRATE_BUTTON) return FALSE;
            buttonFaces.Draw(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_DESTROY:
            OnDestroy();
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

// Returns the number of pages added, 0 or 1.
int AddUtilityPage(const STI_DEVICE_INFORMATIONW* device, LPFNADDPROPSHEETPAGE addPage, LPARAM addPageParameter) {
    if (addPage == nullptr) return 0;
    PROPSHEETPAGEA description = {};
    description.dwSize = kPageDescriptionSize;
    description.dwFlags = PSP_DEFAULT;
    description.hInstance = OstrelModule();
    description.pszTemplate = MAKEINTRESOURCEA(IDD_UTILITY_PAGE);
    description.pfnDlgProc = UtilityPageProc;
    description.lParam = reinterpret_cast<LPARAM>(device);
    HPROPSHEETPAGE page = CreatePropertySheetPageA(&description);
    if (page == nullptr) return 0;
    // Once the callback accepts the page, the property sheet owns the handle and destroys it.
    // After a refusal it is still owned here.
    if (addPage(page, addPageParameter)) return 1;
    DestroyPropertySheetPage(page);
    return 0;
}

}  // namespace ostrel
