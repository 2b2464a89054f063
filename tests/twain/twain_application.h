// The application's side of TWAIN for the tests: a source manager loaded as applications load it,
// the data source opened through it, the message loop that waits for the source's messages, and
// the memory calls of the manager.
#pragma once

#include <string>
#include <vector>

#include "twain_defs.h"

namespace tarnwick::twain::test {

class TwainApplication {
public:
    // `manager`: the manager's DLL (TWAINDSM.dll, or Wine's twain_32.dll).
    explicit TwainApplication(const std::string& manager);
    ~TwainApplication();

    bool Loaded() const { return entry_ != nullptr; }
    // DAT_PARENT/MSG_OPENDSM, and the manager's entry points where it has them.
    TW_UINT16 OpenManager();
    void CloseManager();
    // Every source the manager lists.
    std::vector<TW_IDENTITY> Sources();
    TW_UINT16 OpenSource(const std::string& productName);
    TW_UINT16 CloseSource();
    // Registers a callback for the source's messages (TWAINDSM only).
    TW_UINT16 RegisterCallback();

    TW_UINT16 Call(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data);
    // The condition code of the last failure (DAT_STATUS).
    TW_UINT16 Condition();

    // Pumps messages, passing each to the source, until the source sends one (MSG_NULL when none
    // came before the guard against a hang ran out).
    TW_UINT16 WaitForMessage();

    void* Lock(TW_HANDLE handle);
    void Unlock(TW_HANDLE handle);
    void Free(TW_HANDLE handle);

    TW_IDENTITY& Source() { return source_; }

private:
    static TW_UINT16 WINAPI Callback(TW_IDENTITY* origin, TW_IDENTITY* dest, TW_UINT32 group, TW_UINT16 dat,
                                     TW_UINT16 msg, TW_MEMREF data);

    HMODULE dll_ = nullptr;
    DSMENTRYPROC entry_ = nullptr;
    TW_IDENTITY application_{};
    TW_IDENTITY source_{};
    TW_ENTRYPOINT entryPoints_{};
    HWND parent_ = nullptr;
};

// Capability helpers on an open source.
struct CapReply {
    TW_UINT16 code = TWRC_FAILURE;
    TW_UINT16 condition = TWCC_SUCCESS;
    TW_UINT16 conType = 0;
    std::vector<unsigned char> container;  // the container's bytes as the source filled them
};
CapReply GetCapability(TwainApplication& app, TW_UINT16 cap, TW_UINT16 msg);
// SET with a ONEVALUE of `itemType` holding `bytes` (the item's bytes), or without a container.
CapReply SetCapability(TwainApplication& app, TW_UINT16 cap, TW_UINT16 itemType, const void* bytes, std::size_t size);
CapReply SetNumber(TwainApplication& app, TW_UINT16 cap, TW_UINT16 itemType, double value);
// The current value of a capability as a number (FIX32 converted), NaN when it has none.
double CurrentNumber(TwainApplication& app, TW_UINT16 cap);

}  // namespace tarnwick::twain::test
