/*
 * Runs a modal dialog that shows solid grey stripes between black and white patterns and lets a
 * scroll bar choose the grey. A shared index carries the state: initialisation loads it from the
 * registry, scrolling changes it, painting turns it into a grey level, and OK writes the
 * calibration file and then stores the index. Cancel stores nothing.
 */
#include "calibration_dialog.h"

#include "../core/calibration_index.h"
#include "../resource_ids.h"
#include "module.h"
#include "registry_store.h"
#include "screen_cal_save.h"

namespace ostrel {

namespace {

// Module state: kept between runs of the dialog; the index is reloaded at every start.
int calibrationIndex = 0;
// Clear while only the grey stripes need repainting (after a scroll).
bool patternDrawn = true;

// Four pairs at a pitch of 32 span 128 pixels; each is a 16-pixel pattern stripe with a 16-pixel
// grey stripe under it.
constexpr int kBandPairs = 4;
constexpr int kBandPitch = 32;
constexpr int kStripeHeight = 16;

void ShowValue(HWND dialog) {
    SetDlgItemTextA(dialog, IDC_GAMMA_VALUE, DisplayValueText(calibrationIndex).c_str());
}

void OnInit(HWND dialog) {
    HWND scrollBar = GetDlgItem(dialog, IDC_GAMMA_SCROLL);
    // The range comes before the position, which Windows limits to the current range; only the
    // later call redraws the bar.
    SetScrollRange(scrollBar, SB_CTL, kMinCalibrationIndex, kMaxCalibrationIndex, FALSE);
    RegistryStore store;
    calibrationIndex = ReadCalibrationIndex(store);
    SetScrollPos(scrollBar, SB_CTL, calibrationIndex, TRUE);
    ShowValue(dialog);
}

void OnScroll(HWND dialog, WPARAM request) {
    const std::optional<int> next = ScrolledIndex(calibrationIndex, LOWORD(request), HIWORD(request));
    if (!next) return;
    calibrationIndex = *next;
    // Only the grey depends on the index, so the pattern on screen can stay. The invalidation
    // below must not erase the background, or the pattern would be lost.
    patternDrawn = false;
    InvalidateRect(GetDlgItem(dialog, IDC_STRIPE_AREA), nullptr, FALSE);
    SetScrollPos(GetDlgItem(dialog, IDC_GAMMA_SCROLL), SB_CTL, calibrationIndex, TRUE);
    ShowValue(dialog);
}

void DrawGreyStripe(HDC dc, const RECT& area, int top, COLORREF grey) {
    HPEN pen = CreatePen(PS_SOLID, 1, grey);
    HBRUSH brush = CreateSolidBrush(grey);
    HGDIOBJ previousPen = SelectObject(dc, pen);
    HGDIOBJ previousBrush = SelectObject(dc, brush);
    SetROP2(dc, R2_COPYPEN);
    // Rectangle leaves out the right and bottom edges, so the stripe covers rows top to top + 15
    // and stays off the next pattern.
    Rectangle(dc, area.left, top, area.right, top + kStripeHeight);
    SelectObject(dc, previousPen);
    SelectObject(dc, previousBrush);
    DeleteObject(pen);
    DeleteObject(brush);
}

// Alternating black and white pixels that average to the grey the display should show.
void DrawPatternStripe(HDC dc, const RECT& area, int top) {
    for (int row = 0; row < kStripeHeight; ++row) {
        for (int column = 0; column < area.right - area.left; ++column) {
            // The parity makes a checkerboard: (0, 0) is white, (0, 1) and (1, 0) are black.
            const COLORREF colour = (row + column) % 2 == 0 ? RGB(255, 255, 255) : RGB(0, 0, 0);
            SetPixelV(dc, area.left + column, top + row, colour);
        }
    }
}

void DrawStripes(const DRAWITEMSTRUCT& item) {
    // Focus and selection changes arrive as other actions; returning here also keeps them from
    // resetting the pattern flag.
    if (item.itemAction != ODA_DRAWENTIRE) return;
    RECT area;
    GetClientRect(item.hwndItem, &area);
    const int height = area.bottom - area.top;
    const BYTE v = GreyLevelForIndex(calibrationIndex);
    // Pairs that would start at or below the bottom edge are skipped: a height of 64 gives pairs 0
    // and 1 only.
    for (int pair = 0; pair < kBandPairs && area.top + kBandPitch * pair < height; ++pair) {
        DrawGreyStripe(item.hDC, area, area.top + kBandPitch * pair + kStripeHeight, RGB(v, v, v));
    }
    if (patternDrawn) {
        for (int pair = 0; pair < kBandPairs && area.top + kBandPitch * pair < height; ++pair) {
            DrawPatternStripe(item.hDC, area, area.top + kBandPitch * pair);
        }
    }
    // The skip holds for one repaint, so a later one, such as after the window was covered,
    // restores the pattern.
    patternDrawn = true;
}

void OnOk(HWND dialog) {
    // A file error is not shown: the index is stored either way and the file is written again next time.
    SaveScreenCalFile(GammaForIndex(calibrationIndex));
    RegistryStore store;
    StoreCalibrationIndex(store, calibrationIndex);
    EndDialog(dialog, 1);
}

INT_PTR CALLBACK CalibrationDialogProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
        case WM_INITDIALOG:
            OnInit(dialog);
            return TRUE;
        case WM_HSCROLL:
            OnScroll(dialog, wParam);
            return TRUE;
        case WM_DRAWITEM:
            if (wParam != IDC_STRIPE_AREA) return FALSE;
            DrawStripes(*reinterpret_cast<const DRAWITEMSTRUCT*>(lParam));
            return TRUE;
        case WM_COMMAND:
            if (LOWORD(wParam) == IDOK) {
                OnOk(dialog);
                return TRUE;
            }
            if (LOWORD(wParam) == IDCANCEL) {
                // OK and Cancel end with the same result, which the caller ignores.
                EndDialog(dialog, 1);
                return TRUE;
            }
            return FALSE;
        default:
            return FALSE;
    }
}

}  // namespace

void RunCalibrationDialog(HWND parent) {
    DialogBoxParamW(OstrelModule(), MAKEINTRESOURCEW(IDD_CALIBRATION), parent, CalibrationDialogProc, 0);
}

}  // namespace ostrel
