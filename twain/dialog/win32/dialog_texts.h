// The scan dialog's resources in one language: the user's interface language where the module
// has the dialog in it, else English. Texts are looked up in that language alone, whatever the
// calling thread's language is (a data source runs on its application's thread).
#pragma once

#include <windows.h>

#include <string>

namespace tarnwick::twain_dialog {

class DialogTexts {
public:
    // The module the dialog's code is linked into: every module that links it takes its resources.
    static HMODULE ResourceModule();

    // `wanted`: the language to show (0: the user's interface language).
    DialogTexts(HMODULE module, LANGID wanted);

    LANGID Language() const { return language_; }
    std::wstring String(UINT id) const;
    // The dialog template in the chosen language; null when the module lacks it.
    const DLGTEMPLATE* Dialog(UINT id) const;

private:
    const void* Resource(LPCWSTR type, LPCWSTR name) const;

    HMODULE module_;
    LANGID language_;
};

}  // namespace tarnwick::twain_dialog
