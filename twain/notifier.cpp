/*
 * Posts a code to a message-only window and hands it to the send callback when that window's
 * procedure runs, which needs the creating thread to dispatch messages. The window holds a plain
 * pointer back to its object, so the object must stay where it is while the window exists.
 */
#include "notifier.h"

#include "catch_all.h"

namespace tarnwick::twain {

namespace {

constexpr UINT kNotice = WM_APP + 1;
constexpr const char* kClassName = "TarnwickTwainNotifier";

HINSTANCE ThisModule() {
    HMODULE module = nullptr;
    // Finds the module by an address inside it; the reference count is unchanged, so nothing is to
    // be released.
    GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS | GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                       reinterpret_cast<LPCSTR>(&ThisModule), &module);
    return module;
}

}  // namespace

Notifier::Notifier(std::function<void(TW_UINT16)> send) : send_(std::move(send)) {
    WNDCLASSA windowClass{};
    windowClass.lpfnWndProc = WindowProcedure;
    windowClass.hInstance = ThisModule();
    windowClass.lpszClassName = kClassName;
    RegisterClassA(&windowClass);  // fails harmlessly when registered before
    window_ = CreateWindowExA(0, kClassName, "", 0, 0, 0, 0, 0, HWND_MESSAGE, nullptr, windowClass.hInstance, nullptr);
    if (window_ != nullptr) SetWindowLongPtrA(window_, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(this));
}

Notifier::~Notifier() {
    // The window goes first, because a class with a live window cannot be unregistered; notices
    // still queued for it are discarded.
    if (window_ != nullptr) DestroyWindow(window_);
    // The class names this module's window procedure: it must not outlive a module unloaded later.
    UnregisterClassA(kClassName, ThisModule());
}

bool Notifier::Post(TW_UINT16 message) { return window_ != nullptr && PostMessageA(window_, kNotice, message, 0); }

LRESULT CALLBACK Notifier::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message != kNotice) return DefWindowProcA(window, message, wParam, lParam);
    auto* self = reinterpret_cast<Notifier*>(GetWindowLongPtrA(window, GWLP_USERDATA));
    if (self != nullptr) c_boundary::CatchAll([&] { self->send_(static_cast<TW_UINT16>(wParam)); });
    PostMessageA(nullptr, WM_NULL, 0, 0);
    return 0;
}

}  // namespace tarnwick::twain
