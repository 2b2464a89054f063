#include "module.h"

namespace ostrel {

namespace {

HINSTANCE module_ = nullptr;

}  // namespace

HINSTANCE OstrelModule() {
    return module_;
}

void SetOstrelModule(HINSTANCE module) {
    module_ = module;
}

std::wstring LoadWideText(UINT id) {
    // With a zero length LoadStringW hands out a read-only pointer to the resource text.
    const wchar_t* text = nullptr;
    const int length = LoadStringW(module_, id, reinterpret_cast<LPWSTR>(&text), 0);
    return length > 0 && text != nullptr ? std::wstring(text, static_cast<std::size_t>(length)) : std::wstring();
}

std::string LoadAnsiText(UINT id) {
    // The keys and paths in the string table are far below this size.
    char text[128] = {};
    LoadStringA(module_, id, text, sizeof text);
    return text;
}

}  // namespace ostrel
