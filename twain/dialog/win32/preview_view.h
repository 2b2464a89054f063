// The preview control of the scan dialog: the page of the chosen source drawn as large as fits,
// the preview scan on it once there is one, and the scan area as a rectangle that the user
// drags out with the mouse. It tells its dialog of a new area with WM_COMMAND
// (IDC_PREVIEW, kAreaDragged).
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

#include "dialog_model.h"
#include "preview_scan.h"

namespace tarnwick::twain_dialog {

class PreviewView {
public:
    static constexpr WORD kAreaDragged = 1;

    // Registers the control's window class in `module`, the module whose dialog template names it.
    static bool RegisterClassIn(HMODULE module);
    // Makes `control`, a window of that class, show this view.
    void Attach(HWND control);

    // A new page (another source): the preview scan is dropped.
    void SetPage(const AreaMm& whole);
    void SetImage(const PreviewImage& image);
    void SetArea(const AreaMm& area);
    const AreaMm& Area() const { return area_; }

private:
    static LRESULT CALLBACK WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    void Paint(HDC dc) const;
    PreviewFrame Frame() const;
    // Drags the area from the anchor to `point`; tells the dialog when it changed.
    void DragTo(LPARAM point);
    void Repaint() const;

    HWND control_ = nullptr;
    AreaMm whole_;
    AreaMm area_;
    // The preview as a top-down 24-bit DIB: rows of B, G, R padded to four bytes.
    BITMAPINFO bitmapInfo_{};
    std::vector<std::uint8_t> bits_;
    bool dragging_ = false;
    POINT anchor_{};
};

}  // namespace tarnwick::twain_dialog
