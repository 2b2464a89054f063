#pragma once

#include <windows.h>

namespace ostrel {

// The calibration button's three 48 x 48 faces: normal, pressed and focused.
class ButtonFaces {
public:
    ButtonFaces() = default;
    ~ButtonFaces();
    ButtonFaces(const ButtonFaces&) = delete;
    ButtonFaces& operator=(const ButtonFaces&) = delete;

    void Load(HINSTANCE module);
    // Pressed before focused before normal, stretched onto the whole button.
    void Draw(const DRAWITEMSTRUCT& item) const;
    void Delete();

private:
    HBITMAP normal_ = nullptr;
    HBITMAP pressed_ = nullptr;
    HBITMAP focused_ = nullptr;
};

}  // namespace ostrel
