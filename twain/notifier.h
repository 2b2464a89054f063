// Messages to the application (MSG_XFERREADY, MSG_CLOSEDSREQ) sent after the call that caused
// them has returned, from the thread that enabled the source: a hidden window of that thread
// receives a notice and sends the message from its window procedure, when the application
// dispatches its messages; a WM_NULL posted to the thread then wakes an application that waits
// for the source manager's answer in its message loop.
#pragma once

#include <functional>

#include <windows.h>

#include "twain_defs.h"

namespace tarnwick::twain {

class Notifier {
public:
    // `send` delivers one message to the application. Call on the application's thread.
    explicit Notifier(std::function<void(TW_UINT16)> send);
    ~Notifier();
    Notifier(const Notifier&) = delete;
    Notifier& operator=(const Notifier&) = delete;

    // Queues `message`; false when there is no window to queue it on.
    bool Post(TW_UINT16 message);

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

    std::function<void(TW_UINT16)> send_;
    HWND window_ = nullptr;
};

}  // namespace tarnwick::twain
