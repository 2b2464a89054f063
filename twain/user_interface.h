// The source's own dialog, the one place ShowUI and MSG_ENABLEDSUIONLY reach: the data source
// shows it with the negotiated settings, which the dialog may change, and hears back what the
// person chose. Scan: the source starts the pages and tells the application they are ready;
// Cancel: the source asks the application to close it; settings saved (ENABLEDSUIONLY): the
// source tells the application so.
#pragma once

#include <functional>
#include <memory>

#include <windows.h>

#include "negotiation.h"
#include "scanner_session.h"

namespace tarnwick::twain {

class UserInterface {
public:
    struct Events {
        std::function<void()> scan;
        std::function<void()> cancel;
        std::function<void()> settingsSaved;
    };
    virtual ~UserInterface() = default;
    // Shows the dialog (modeless) over `parent` (may be null); `settingsOnly` for
    // MSG_ENABLEDSUIONLY. The events come on the thread that called Show. False when it cannot.
    virtual bool Show(HWND parent, Negotiation& settings, bool settingsOnly, Events events) = 0;
    virtual void Close() = 0;
    // Lets the dialog take a message of the application's loop (keyboard navigation); true when
    // it did.
    virtual bool HandleMessage(MSG& message) = 0;
};

// The dialog of this build, which previews through `session`.
std::unique_ptr<UserInterface> MakeUserInterface(source::ScannerSession& session);

}  // namespace tarnwick::twain
