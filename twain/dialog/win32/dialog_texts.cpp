#include "dialog_texts.h"

#include "dialog_resource_ids.h"

namespace tarnwick::twain_dialog {

namespace {

constexpr LANGID kEnglish = MAKELANGID(LANG_ENGLISH, SUBLANG_ENGLISH_US);
// RT_DIALOG and RT_STRING in their wide form, whether or not UNICODE is defined.
const LPCWSTR kDialogType = MAKEINTRESOURCEW(5);
const LPCWSTR kStringType = MAKEINTRESOURCEW(6);

bool HasDialog(HMODULE module, LANGID language) {
    return FindResourceExW(module, kDialogType, MAKEINTRESOURCEW(IDD_SCAN_DIALOG), language) != nullptr;
}

// The language of the user's choice as the module has it: its primary language decides, so that
// Japanese in any region finds the Japanese texts.
LANGID ChooseLanguage(HMODULE module, LANGID wanted) {
    if (wanted == 0) wanted = GetUserDefaultUILanguage();
    const LANGID primary = MAKELANGID(PRIMARYLANGID(wanted), SUBLANG_DEFAULT);
    for (const LANGID candidate : {wanted, primary}) {
        if (HasDialog(module, candidate)) return candidate;
    }
    return kEnglish;
}

}  // namespace

HMODULE DialogTexts::ResourceModule() {
    HMODULE module = nullptr;
    GetModuleHandleExW(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCWSTR>(&ResourceModule), &module);
    return module;
}

DialogTexts::DialogTexts(HMODULE module, LANGID wanted) : module_(module), language_(ChooseLanguage(module, wanted)) {}

const void* DialogTexts::Resource(LPCWSTR type, LPCWSTR name) const {
    HRSRC found = FindResourceExW(module_, type, name, language_);
    if (found == nullptr) return nullptr;
    HGLOBAL loaded = LoadResource(module_, found);
    return loaded != nullptr ? LockResource(loaded) : nullptr;
}

std::wstring DialogTexts::String(UINT id) const {
    // Strings are kept sixteen to a block, each as its length followed by its characters.
    const auto* entry = static_cast<const WCHAR*>(Resource(kStringType, MAKEINTRESOURCEW(id / 16 + 1)));
    if (entry == nullptr) return {};
    for (UINT index = 0; index < id % 16; ++index) entry += 1 + *entry;
    return std::wstring(entry + 1, *entry);
}

const DLGTEMPLATE* DialogTexts::Dialog(UINT id) const {
    return static_cast<const DLGTEMPLATE*>(Resource(kDialogType, MAKEINTRESOURCEW(id)));
}

}  // namespace tarnwick::twain_dialog
