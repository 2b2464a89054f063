/*
 * Loads the bitmaps of an owner-drawn button, picks one by the item's state and stretches it onto
 * the button. The object owns the bitmaps, so loading again and destruction both free the old
 * ones.
 */
#include "button_faces.h"

#include "../resource_ids.h"

namespace ostrel {

namespace {

constexpr int kFaceSize = 48;

HBITMAP LoadFace(HINSTANCE module, int id) {
    // The flag maps the bitmap's grey shades to the system's 3D colours at load time.
    return static_cast<HBITMAP>(
        LoadImageW(module, MAKEINTRESOURCEW(id), IMAGE_BITMAP, kFaceSize, kFaceSize, LR_LOADMAP3DCOLORS));
}

void DeleteFace(HBITMAP& face) {
    if (face != nullptr) {
        DeleteObject(face);
        // Clearing the handle makes a repeated delete harmless and lets Draw see that there is no
        // face.
        face = nullptr;
    }
}

}  // namespace

ButtonFaces::~ButtonFaces() {
    Delete();
}

void ButtonFaces::Load(HINSTANCE module) {
    Delete();
    normal_ = LoadFace(module, IDB_FACE_NORMAL);
    pressed_ = LoadFace(module, IDB_FACE_PRESSED);
    focused_ = LoadFace(module, IDB_FACE_FOCUSED);
}

void ButtonFaces::Draw(const DRAWITEMSTRUCT& item) const {
    HBITMAP face = normal_;
    if ((item.itemState & ODS_SELECTED) != 0) {
        face = pressed_;
    } else if ((item.itemState & ODS_FOCUS) != 0) {
        face = focused_;
    }
    if (face == nullptr) return;
    HDC source = CreateCompatibleDC(item.hDC);
    if (source == nullptr) return;
    HGDIOBJ previous = SelectObject(source, face);
    const RECT& target = item.rcItem;
    StretchBlt(item.hDC, target.left, target.top, target.right - target.left, target.bottom - target.top, source, 0, 0,
               kFaceSize, kFaceSize, SRCCOPY);
    // The face must leave the DC first, because DeleteObject can't free a bitmap that is still
    // selected.
    SelectObject(source, previous);
    DeleteDC(source);
}

void ButtonFaces::Delete() {
    DeleteFace(normal_);
    DeleteFace(pressed_);
    DeleteFace(focused_);
}

}  // namespace ostrel
