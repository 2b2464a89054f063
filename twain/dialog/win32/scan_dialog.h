// The data source's own dialog: a modeless window in which the user chooses mode, resolution,
// source, scan area (numerically or by dragging on a preview scan) and brightness, then scans
// or cancels. Its lists and ranges come from the scanner's settings catalogue; what it does on
// Scan, Cancel and Preview is its owner's, through the callbacks.
#pragma once

#include <windows.h>

#include <functional>
#include <string>

#include "dialog_model.h"
#include "preview_scan.h"
#include "preview_view.h"
#include "win32/dialog_texts.h"

namespace tarnwick::twain_dialog {

struct ScanDialogCallbacks {
    // Scans the preview of a source; false with a message when it failed.
    std::function<bool(ScanSource, PreviewImage&, std::string&)> preview;
    // Scan (or OK, for a dialog that only collects settings) with the settings chosen.
    std::function<void(const ScanSettings&)> scan;
    // Cancel, Esc or the window's close button.
    std::function<void()> cancel;
};

// Whether the dialog starts a scan or only collects settings (its default button says OK).
enum class DialogPurpose { Scan, CollectSettings };

class ScanDialog {
public:
    // `language` 0: the user's interface language. The callbacks may close the dialog, but
    // must not destroy the object.
    ScanDialog(SettingsCatalogue catalogue, ScanSettings initial, DialogPurpose purpose, ScanDialogCallbacks callbacks,
               LANGID language = 0);
    ~ScanDialog();
    ScanDialog(const ScanDialog&) = delete;
    ScanDialog& operator=(const ScanDialog&) = delete;

    // Creates and shows the dialog over `owner` (may be null); false when it could not.
    bool Open(HWND owner);
    // Destroys the window without calling back.
    void Close();
    HWND Window() const { return window_; }

    // Lets the dialog handle a message from its owner's loop (Tab, Enter, Esc, mnemonics);
    // true when it did, and the message is not to be dispatched.
    bool HandleMessage(MSG& message);

    // The settings as the controls now stand.
    ScanSettings ChosenSettings() const;

private:
    static INT_PTR CALLBACK DialogProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Initialise();
    void OnCommand(WORD control, WORD notification);
    void ShowSource(ScanSource source);
    void ShowArea(const AreaMm& area);
    void ShowBrightness();
    // The area as the fields give it, fitted into the source's.
    AreaMm FieldArea() const;
    void RunPreview();
    ScanSource SelectedSource() const;

    HMODULE module_;  // the module this library is linked into, which holds its resources
    SettingsCatalogue catalogue_;
    ScanSettings initial_;
    DialogPurpose purpose_;
    ScanDialogCallbacks callbacks_;
    DialogTexts texts_;
    PreviewView preview_;
    HWND window_ = nullptr;
    bool showingArea_ = false;  // the fields are being filled in: their changes are not the user's
};

}  // namespace tarnwick::twain_dialog
