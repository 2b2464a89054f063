/*
 * Draws the page, the preview scan and the area rectangle in a window of its own class, and turns
 * mouse drags into a new area. Attach ties a window to a view through the window's user data,
 * where WindowProc finds it for each message. The setters change the stored page, image or area
 * and invalidate the window; Paint later draws from that state. Painting and dragging both build
 * their PreviewFrame from the current client size, so pixels and millimetres agree between them.
 */
#include "preview_view.h"

#include <windowsx.h>

#include "dialog_resource_ids.h"

namespace tarnwick::twain_dialog {

namespace {

// Null until Attach has stored the view, for instance while the dialog is still creating the
// control.
PreviewView* ViewOf(HWND control) { return reinterpret_cast<PreviewView*>(GetWindowLongPtrW(control, GWLP_USERDATA)); }

}  // namespace

bool PreviewView::RegisterClassIn(HMODULE module) {
    WNDCLASSEXW windowClass{};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = WindowProc;
    windowClass.hInstance = module;
    windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32515) /* IDC_CROSS */);
    windowClass.lpszClassName = L"" SCAN_PREVIEW_CLASS;
    // A class left registered by an earlier dialog counts as success, so a dialog can be opened
    // again.
    return RegisterClassExW(&windowClass) != 0 || GetLastError() == ERROR_CLASS_ALREADY_EXISTS;
}

void PreviewView::Attach(HWND control) {
    control_ = control;
    SetWindowLongPtrW(control, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
    Repaint();
}

void PreviewView::SetPage(const AreaMm& whole) {
    whole_ = whole;
    area_ = whole;
    bits_.clear();
    Repaint();
}

void PreviewView::SetImage(const PreviewImage& image) {
    // DIB rows are padded to a multiple of four bytes: a width of 638 needs 1914 bytes and gets
    // 1916. The source rows have no padding, so the two offsets are computed apart.
    const std::size_t stride = (image.width * 3 + 3) / 4 * 4;
    bits_.assign(stride * image.height, 0);
    for (std::uint32_t y = 0; y < image.height; ++y) {
        const std::uint8_t* from = image.rgb.data() + std::size_t{y} * image.width * 3;
        std::uint8_t* to = bits_.data() + y * stride;
        for (std::uint32_t x = 0; x < image.width; ++x, from += 3, to += 3) {
            to[0] = from[2];
            to[1] = from[1];
            to[2] = from[0];
        }
    }
    bitmapInfo_ = {};
    bitmapInfo_.bmiHeader.biSize = sizeof bitmapInfo_.bmiHeader;
    bitmapInfo_.bmiHeader.biWidth = static_cast<LONG>(image.width);
    bitmapInfo_.bmiHeader.biHeight = -static_cast<LONG>(image.height);  // top-down
    bitmapInfo_.bmiHeader.biPlanes = 1;
    bitmapInfo_.bmiHeader.biBitCount = 24;
    bitmapInfo_.bmiHeader.biCompression = BI_RGB;
    Repaint();
}

void PreviewView::SetArea(const AreaMm& area) {
    area_ = FitIntoArea(area, whole_);
    Repaint();
}

PreviewFrame PreviewView::Frame() const {
    RECT client{};
    GetClientRect(control_, &client);
    return PreviewFrame(whole_, client.right, client.bottom);
}

void PreviewView::Repaint() const {
    if (control_ != nullptr) InvalidateRect(control_, nullptr, FALSE);
}

void PreviewView::Paint(HDC dc) const {
    RECT client{};
    GetClientRect(control_, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_BTNSHADOW));

    const PreviewFrame frame = Frame();
    const RECT page{0, 0, frame.PageWidth(), frame.PageHeight()};
    if (bits_.empty()) {
        FillRect(dc, &page, static_cast<HBRUSH>(GetStockObject(WHITE_BRUSH)));
    } else {
        SetStretchBltMode(dc, HALFTONE);
        // Windows asks for the brush origin to be set again after HALFTONE is chosen, or the brush
        // may be misaligned.
        SetBrushOrgEx(dc, 0, 0, nullptr);
        StretchDIBits(dc, 0, 0, page.right, page.bottom, 0, 0, bitmapInfo_.bmiHeader.biWidth,
                      -bitmapInfo_.bmiHeader.biHeight, bits_.data(), &bitmapInfo_, DIB_RGB_COLORS, SRCCOPY);
    }

    const PreviewFrame::Pixels area = frame.PixelsOf(area_);
    HPEN pen = CreatePen(PS_SOLID, 1, RGB(255, 0, 0));
    HGDIOBJ oldPen = SelectObject(dc, pen);
    // The hollow brush leaves the page visible inside the rectangle.
    HGDIOBJ oldBrush = SelectObject(dc, GetStockObject(NULL_BRUSH));
    Rectangle(dc, area.left, area.top, area.right, area.bottom);
    // The old objects go back first, because a pen must not be deleted while it is selected into a
    // device context.
    SelectObject(dc, oldBrush);
    SelectObject(dc, oldPen);
    DeleteObject(pen);
}

void PreviewView::DragTo(LPARAM point) {
    const int x = GET_X_LPARAM(point);
    const int y = GET_Y_LPARAM(point);
    // A click without a move keeps the area: it would otherwise shrink to nothing.
    if (x == anchor_.x || y == anchor_.y) return;
    area_ = Frame().AreaBetween(anchor_.x, anchor_.y, x, y);
    Repaint();
    // The message is sent, not posted, and the dialog reads Area() while handling it, so the new
    // area has to be stored before this.
    SendMessageW(GetParent(control_), WM_COMMAND, MAKEWPARAM(IDC_PREVIEW, kAreaDragged),
                 reinterpret_cast<LPARAM>(control_));
}

LRESULT CALLBACK PreviewView::WindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    PreviewView* view = ViewOf(window);
    if (view == nullptr) return DefWindowProcW(window, message, wParam, lParam);
    switch (message) {
        case WM_PAINT: {
            PAINTSTRUCT paint;
            HDC dc = BeginPaint(window, &paint);
            view->Paint(dc);
            EndPaint(window, &paint);
            return 0;
        }
        case WM_LBUTTONDOWN:
            view->dragging_ = true;
            view->anchor_ = {GET_X_LPARAM(lParam), GET_Y_LPARAM(lParam)};
            // With the capture held, moves outside the control still arrive; their coordinates may
            // be negative or past the page, and AreaBetween cuts them at its edges.
            SetCapture(window);
            return 0;
        case WM_MOUSEMOVE:
            if (view->dragging_) view->DragTo(lParam);
            return 0;
        case WM_LBUTTONUP:
            if (view->dragging_) {
                // Cleared before the release, which itself sends WM_CAPTURECHANGED; the last point
                // is then applied explicitly.
                view->dragging_ = false;
                ReleaseCapture();
                view->DragTo(lParam);
            }
            return 0;
        // When another window takes the capture the drag ends, and the area stays as last dragged.
        case WM_CAPTURECHANGED: view->dragging_ = false; return 0;
        default: return DefWindowProcW(window, message, wParam, lParam);
    }
}

}  // namespace tarnwick::twain_dialog
