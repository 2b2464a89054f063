/*
 * Runs the scan dialog as a modeless window and reports the user's decisions through callbacks.
 * Open creates the window, whose WM_INITDIALOG stores the object and fills the controls from the
 * initial settings; after that OnCommand reacts to each control. The area lives both in the
 * preview and in four text fields: a drag rewrites the fields, and typing moves the rectangle. On
 * OK the settings are read back from the controls. The caller has to pass its messages through
 * HandleMessage while the window is open, and close the dialog itself after a scan or cancel
 * callback.
 */
#include "scan_dialog.h"

#include <commctrl.h>

#include <cwchar>
#include <utility>

#include "dialog_resource_ids.h"

namespace tarnwick::twain_dialog {

namespace {

// The order left, top, width, height must match the value arrays in ShowArea and FieldArea, which
// are indexed alongside it.
constexpr int kAreaFields[] = {IDC_AREA_LEFT, IDC_AREA_TOP, IDC_AREA_WIDTH, IDC_AREA_HEIGHT};

// The first call only measures and the second converts. For an empty text both return 0 and the
// result is empty.
std::wstring Widen(const std::string& text) {
    const int length = MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring wide(static_cast<std::size_t>(length), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), wide.data(), length);
    return wide;
}

// Adds an item with a number kept beside it; selects it when `selected`.
void AddItem(HWND combo, const std::wstring& text, int value, bool selected) {
    const LRESULT index = SendMessageW(combo, CB_ADDSTRING, 0, reinterpret_cast<LPARAM>(text.c_str()));
    SendMessageW(combo, CB_SETITEMDATA, static_cast<WPARAM>(index), value);
    if (selected) SendMessageW(combo, CB_SETCURSEL, static_cast<WPARAM>(index), 0);
}

int SelectedValue(HWND combo) {
    const LRESULT index = SendMessageW(combo, CB_GETCURSEL, 0, 0);
    // With nothing selected the result is 0, which callers cast to the enumerator of that value.
    return index == CB_ERR ? 0 : static_cast<int>(SendMessageW(combo, CB_GETITEMDATA, static_cast<WPARAM>(index), 0));
}

}  // namespace

ScanDialog::ScanDialog(SettingsCatalogue catalogue, ScanSettings initial, DialogPurpose purpose,
                       ScanDialogCallbacks callbacks, LANGID language)
    : module_(DialogTexts::ResourceModule()),
      catalogue_(std::move(catalogue)),
      initial_(std::move(initial)),
      purpose_(purpose),
      callbacks_(std::move(callbacks)),
      texts_(module_, language) {}

// The window keeps a raw pointer to this object, so it must not outlive it.
ScanDialog::~ScanDialog() { Close(); }

bool ScanDialog::Open(HWND owner) {
    if (window_ != nullptr) return true;
    const INITCOMMONCONTROLSEX controls{sizeof controls, ICC_UPDOWN_CLASS | ICC_BAR_CLASSES};
    InitCommonControlsEx(&controls);
    const DLGTEMPLATE* dialog = texts_.Dialog(IDD_SCAN_DIALOG);
    // The preview class has to be registered before the dialog is created, since creation fails on
    // a control whose class is unknown.
    if (dialog == nullptr || !PreviewView::RegisterClassIn(module_)) return false;
    // The returned handle is not needed: DialogProc sets window_ during WM_INITDIALOG, before this
    // call returns, and the next line tests that.
    CreateDialogIndirectParamW(module_, dialog, owner, DialogProc, reinterpret_cast<LPARAM>(this));
    if (window_ == nullptr) return false;
    ShowWindow(window_, SW_SHOW);
    return true;
}

void ScanDialog::Close() {
    if (window_ == nullptr) return;
    // The member is cleared before the window is destroyed, so that messages sent during
    // destruction fail the window test in DialogProc and no longer reach the controls' handlers.
    HWND window = std::exchange(window_, nullptr);
    DestroyWindow(window);
}

// True means the message was a dialog key or was already dispatched, and the caller must not
// dispatch it again.
bool ScanDialog::HandleMessage(MSG& message) { return window_ != nullptr && IsDialogMessageW(window_, &message); }

INT_PTR CALLBACK ScanDialog::DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_INITDIALOG) {
        SetWindowLongPtrW(window, DWLP_USER, lParam);
        auto* dialog = reinterpret_cast<ScanDialog*>(lParam);
        // Set before Initialise, which looks up every control through it.
        dialog->window_ = window;
        dialog->Initialise();
        return TRUE;
    }
    auto* dialog = reinterpret_cast<ScanDialog*>(GetWindowLongPtrW(window, DWLP_USER));
    // Some messages, such as WM_SETFONT, come before WM_INITDIALOG, when no object is stored yet.
    if (dialog == nullptr || dialog->window_ != window) return FALSE;
    switch (message) {
        case WM_COMMAND: dialog->OnCommand(LOWORD(wParam), HIWORD(wParam)); return TRUE;
        case WM_HSCROLL: dialog->ShowBrightness(); return TRUE;
        case WM_CLOSE:
            // Closing only tells the callback; the window stays until Close is called.
            if (dialog->callbacks_.cancel) dialog->callbacks_.cancel();
            return TRUE;
        default: return FALSE;
    }
}

void ScanDialog::Initialise() {
    const DialogChoices choices = ChoicesOf(catalogue_, initial_);
    preview_.Attach(GetDlgItem(window_, IDC_PREVIEW));

    HWND modes = GetDlgItem(window_, IDC_MODE);
    for (const source::ModeChoice& mode : source::kModeChoices) {
        const int value = static_cast<int>(mode.mode);
        // The enumerator's value picks the text, so mode 1 takes string 301, and is kept with the
        // item for SelectedValue to return.
        AddItem(modes, texts_.String(IDS_MODE_FIRST + value), value, mode.mode == choices.mode);
    }
    HWND sources = GetDlgItem(window_, IDC_SOURCE);
    for (const ScanSource scanSource : catalogue_.sources) {
        const int value = static_cast<int>(scanSource);
        AddItem(sources, texts_.String(IDS_SOURCE_FIRST + value), value, scanSource == choices.source);
    }

    HWND resolution = GetDlgItem(window_, IDC_RESOLUTION_SPIN);
    // The range comes before the position, because the control forces a position into the range it
    // has at that moment.
    SendMessageW(resolution, UDM_SETRANGE32, catalogue_.lowResolution, catalogue_.highResolution);
    SendMessageW(resolution, UDM_SETPOS32, 0, static_cast<LPARAM>(choices.resolution));

    const source::IntegerRange steps = source::kBrightness.StepRange();
    HWND brightness = GetDlgItem(window_, IDC_BRIGHTNESS);
    SendMessageW(brightness, TBM_SETRANGEMIN, FALSE, steps.low);
    SendMessageW(brightness, TBM_SETRANGEMAX, TRUE, steps.high);  // redrawn: the thumb moves with the range
    SendMessageW(brightness, TBM_SETPAGESIZE, 0, 1);
    SendMessageW(brightness, TBM_SETPOS, TRUE, choices.brightnessStep);
    ShowBrightness();

    if (purpose_ == DialogPurpose::CollectSettings) SetDlgItemTextW(window_, IDOK, texts_.String(IDS_OK).c_str());

    // ShowSource resets the area to the whole page, so the chosen area can only be set after it.
    // The fields are filled last, from the area the preview kept.
    ShowSource(choices.source);
    preview_.SetArea(choices.area);
    ShowArea(preview_.Area());
}

void ScanDialog::OnCommand(WORD control, WORD notification) {
    switch (control) {
        case IDOK:
            // Enter arrives here as IDOK and Escape below as IDCANCEL, both by way of
            // IsDialogMessageW.
            if (callbacks_.scan) callbacks_.scan(ChosenSettings());
            break;
        case IDCANCEL:
            if (callbacks_.cancel) callbacks_.cancel();
            break;
        case IDC_PREVIEW_BUTTON:
            if (notification == BN_CLICKED) RunPreview();
            break;
        case IDC_SOURCE:
            if (notification == CBN_SELCHANGE) {
                // A new source starts with its whole page as the area, since the old rectangle
                // belonged to another page size.
                ShowSource(SelectedSource());
                ShowArea(preview_.Area());
            }
            break;
        case IDC_PREVIEW:
            if (notification == PreviewView::kAreaDragged) ShowArea(preview_.Area());
            break;
        case IDC_AREA_LEFT:
        case IDC_AREA_TOP:
        case IDC_AREA_WIDTH:
        case IDC_AREA_HEIGHT:
            // Typed values move the rectangle at once; leaving the field shows what was kept of them.
            if (notification == EN_CHANGE && !showingArea_) preview_.SetArea(FieldArea());
            // On a page 210 mm wide with left at 0, a typed width of 500 is held as 210 by the
            // preview, and the field changes to 210.0 only here, so that it is not rewritten under
            // the user's typing.
            if (notification == EN_KILLFOCUS) ShowArea(preview_.Area());
            break;
        default: break;
    }
}

void ScanDialog::ShowSource(ScanSource scanSource) {
    preview_.SetPage(WholeArea(catalogue_, scanSource));
    const bool canPreview = CanPreview(scanSource);
    EnableWindow(GetDlgItem(window_, IDC_PREVIEW_BUTTON), canPreview);
    SetDlgItemTextW(window_, IDC_STATUS, canPreview ? L"" : texts_.String(IDS_NO_FEEDER_PREVIEW).c_str());
}

void ScanDialog::ShowArea(const AreaMm& area) {
    const double values[] = {area.left, area.top, area.width, area.height};
    // Setting a field's text sends EN_CHANGE at once. Without this flag the first field written
    // would make OnCommand read the other three while they still hold old values, and move the
    // rectangle to a mixture of both.
    showingArea_ = true;
    for (std::size_t i = 0; i < std::size(kAreaFields); ++i) {
        wchar_t text[32];
        // The settings are later read from these fields, so the area is held to a tenth of a
        // millimetre: a dragged 12.34 goes into them as 12.3.
        std::swprintf(text, std::size(text), L"%.1f", values[i]);
        SetDlgItemTextW(window_, kAreaFields[i], text);
    }
    showingArea_ = false;
}

void ScanDialog::ShowBrightness() {
    const LRESULT step = SendDlgItemMessageW(window_, IDC_BRIGHTNESS, TBM_GETPOS, 0, 0);
    // TRUE shows the number as signed, so a step below zero keeps its minus sign through the cast.
    SetDlgItemInt(window_, IDC_BRIGHTNESS_VALUE, static_cast<UINT>(step), TRUE);
}

AreaMm ScanDialog::FieldArea() const {
    const AreaMm shown = preview_.Area();
    double values[] = {shown.left, shown.top, shown.width, shown.height};
    for (std::size_t i = 0; i < std::size(kAreaFields); ++i) {
        wchar_t text[32] = {};
        GetDlgItemTextW(window_, kAreaFields[i], text, static_cast<int>(std::size(text)));
        wchar_t* end = nullptr;
        // Reading stops at the first character that does not belong to the number, so "12 mm"
        // gives 12.
        const double value = std::wcstod(text, &end);
        // A field that holds no number keeps the value shown before.
        if (end != text) values[i] = value;
    }
    // Fitted again because the fields may hold values beyond the page, typed or rounded up.
    return FitIntoArea({values[0], values[1], values[2], values[3]}, WholeArea(catalogue_, SelectedSource()));
}

ScanSource ScanDialog::SelectedSource() const {
    return static_cast<ScanSource>(SelectedValue(GetDlgItem(window_, IDC_SOURCE)));
}

ScanSettings ScanDialog::ChosenSettings() const {
    DialogChoices choices;
    choices.mode = static_cast<source::ScanMode>(SelectedValue(GetDlgItem(window_, IDC_MODE)));
    BOOL isNumber = FALSE;
    const UINT resolution = GetDlgItemInt(window_, IDC_RESOLUTION, &isNumber, FALSE);
    // An empty or unreadable field falls back to the initial resolution. A number outside the spin
    // control's range can still be typed; SettingsOf then takes the nearest one offered.
    choices.resolution = isNumber ? resolution : initial_.resolution;
    choices.source = SelectedSource();
    choices.area = FieldArea();
    choices.brightnessStep = static_cast<std::int32_t>(SendDlgItemMessageW(window_, IDC_BRIGHTNESS, TBM_GETPOS, 0, 0));
    return SettingsOf(catalogue_, choices, initial_);
}

void ScanDialog::RunPreview() {
    const ScanSource scanSource = SelectedSource();
    // Checked here as well as by disabling the button, so no sheet is drawn from the feeder for a
    // preview.
    if (!CanPreview(scanSource) || !callbacks_.preview) return;
    HCURSOR previous = SetCursor(LoadCursorW(nullptr, MAKEINTRESOURCEW(32514) /* IDC_WAIT */));
    PreviewImage image;
    std::string error;
    // The callback runs on the window's own thread, so the dialog does not respond until it
    // returns; the wait cursor covers that time.
    const bool scanned = callbacks_.preview(scanSource, image, error);
    SetCursor(previous);
    if (scanned) {
        preview_.SetImage(image);
        SetDlgItemTextW(window_, IDC_STATUS, L"");
    } else {
        // A failed preview leaves the earlier image in place and only changes the status text. The
        // reason is taken as UTF-8 and follows the resource text directly.
        SetDlgItemTextW(window_, IDC_STATUS, (texts_.String(IDS_PREVIEW_FAILED) + Widen(error)).c_str());
    }
}

}  // namespace tarnwick::twain_dialog
