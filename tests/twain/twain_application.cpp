/*
 * Drives a TWAIN source the way an application does, with each triplet going through the manager's
 * DSM_Entry. The expected order is construction, Loaded(), OpenManager, OpenSource, calls on the
 * source, CloseSource, CloseManager. The source's messages arrive by two routes, a registered
 * callback or the events passed to the source, and WaitForMessage joins them. The capability
 * helpers at the end pack and unpack the containers that travel through Call.
 */
#include "twain_application.h"

#include <cmath>
#include <cstring>
#include <limits>

#include "containers.h"

namespace tarnwick::twain::test {

namespace {

// The callback is a static function without an object, so its target and the last message live
// here. One application at a time can receive messages: a later RegisterCallback replaces the
// target.
TwainApplication* callbackTarget = nullptr;
TW_UINT16 callbackMessage = MSG_NULL;

#pragma pack(push, 2)
// TWAIN structures are packed to 2 bytes. In a 32-bit build this one takes 4 + 4 + 2 = 10 bytes,
// where default packing would make it 12.
struct TW_CALLBACK {
    TW_MEMREF CallBackProc;
    TW_UINT32 RefCon;
    TW_INT16 Message;
};
#pragma pack(pop)

}  // namespace

// A manager that cannot be loaded, or lacks DSM_Entry, leaves `entry_` null. Callers must test
// Loaded() first, as the other methods call through the pointer directly.
TwainApplication::TwainApplication(const std::string& manager) {
    dll_ = LoadLibraryA(manager.c_str());
    if (dll_ != nullptr) {
        entry_ = reinterpret_cast<DSMENTRYPROC>(reinterpret_cast<void*>(GetProcAddress(dll_, "DSM_Entry")));
    }
    application_.Version.MajorNum = 1;
    application_.Version.Language = 2;
    application_.Version.Country = 1;
    std::strcpy(application_.Version.Info, "test client");
    application_.ProtocolMajor = 2;
    application_.ProtocolMinor = 4;
    application_.SupportedGroups = DG_CONTROL | DG_IMAGE | DF_APP2;
    std::strcpy(application_.Manufacturer, "Tarnwick tests");
    std::strcpy(application_.ProductFamily, "Tests");
    std::strcpy(application_.ProductName, "TWAIN test client");
}

TwainApplication::~TwainApplication() {
    if (dll_ != nullptr) FreeLibrary(dll_);
}

TW_UINT16 TwainApplication::OpenManager() {
    const TW_UINT16 rc = entry_(&application_, nullptr, DG_CONTROL, DAT_PARENT, MSG_OPENDSM, &parent_);
    // The manager reports its 2.x level by setting DF_DSM2 in the application's identity during
    // MSG_OPENDSM. Without it the entry points stay null, and Lock, Unlock and Free use the
    // Windows global memory calls instead.
    if (rc == TWRC_SUCCESS && (application_.SupportedGroups & DF_DSM2) != 0) {
        entryPoints_.Size = sizeof entryPoints_;
        entry_(&application_, nullptr, DG_CONTROL, DAT_ENTRYPOINT, MSG_GET, &entryPoints_);
    }
    return rc;
}

void TwainApplication::CloseManager() {
    entry_(&application_, nullptr, DG_CONTROL, DAT_PARENT, MSG_CLOSEDSM, &parent_);
}

std::vector<TW_IDENTITY> TwainApplication::Sources() {
    std::vector<TW_IDENTITY> sources;
    TW_IDENTITY identity{};
    TW_UINT16 rc = entry_(&application_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETFIRST, &identity);
    // The limit of 100 ends the loop even if a manager keeps returning sources.
    while (rc == TWRC_SUCCESS && sources.size() < 100) {
        sources.push_back(identity);
        identity = {};
        rc = entry_(&application_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_GETNEXT, &identity);
    }
    return sources;
}

TW_UINT16 TwainApplication::OpenSource(const std::string& productName) {
    for (const TW_IDENTITY& identity : Sources()) {
        if (productName == identity.ProductName) {
            // The identity is copied into the member because later calls must name the source as
            // the manager filled it in while opening.
            source_ = identity;
            return entry_(&application_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_OPENDS, &source_);
        }
    }
    return TWRC_FAILURE;
}

TW_UINT16 TwainApplication::CloseSource() {
    return entry_(&application_, nullptr, DG_CONTROL, DAT_IDENTITY, MSG_CLOSEDS, &source_);
}

TW_UINT16 TwainApplication::RegisterCallback() {
    TW_CALLBACK callback{reinterpret_cast<TW_MEMREF>(&Callback), 0, 0};
    // The target is set before the manager learns of the callback, so a message sent during
    // registration is not lost.
    callbackTarget = this;
    return Call(DG_CONTROL, 0x0010 /* DAT_CALLBACK */, MSG_REGISTER_CALLBACK, &callback);
}

TW_UINT16 WINAPI TwainApplication::Callback(TW_IDENTITY* origin, TW_IDENTITY*, TW_UINT32, TW_UINT16, TW_UINT16 msg,
                                            TW_MEMREF) {
    // Only messages of the source this application opened count.
    if (callbackTarget != nullptr && origin != nullptr && origin->Id == callbackTarget->source_.Id) {
        callbackMessage = msg;
    }
    return TWRC_SUCCESS;
}

TW_UINT16 TwainApplication::Call(TW_UINT32 group, TW_UINT16 dat, TW_UINT16 msg, void* data) {
    return entry_(&application_, &source_, group, dat, msg, data);
}

TW_UINT16 TwainApplication::Condition() {
    // Reading the status clears it in the source, so the code has to be fetched once, directly
    // after the failure.
    TW_STATUS status{};
    Call(DG_CONTROL, DAT_STATUS, MSG_GET, &status);
    return status.ConditionCode;
}

TW_UINT16 TwainApplication::WaitForMessage() {
    // A guard against a source that never answers, not a measure of its speed.
    const DWORD giveUp = GetTickCount() + 120000;
    // The signed difference survives the wrap of the tick counter: with `giveUp` at 5 and the
    // counter at 0xFFFFFFFB, 10 ms remain.
    while (static_cast<LONG>(giveUp - GetTickCount()) > 0) {
        if (callbackMessage != MSG_NULL) {
            const TW_UINT16 message = callbackMessage;
            // The slot is emptied as it is read; otherwise the next wait would return the same
            // message again.
            callbackMessage = MSG_NULL;
            return message;
        }
        MSG msg;
        if (!PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            // With an empty queue the thread sleeps for at most 100 ms, then looks again at the
            // callback slot and the time limit.
            MsgWaitForMultipleObjects(0, nullptr, FALSE, 100, QS_ALLINPUT);
            continue;
        }
        TW_EVENT event{&msg, MSG_NULL};
        if (Call(DG_CONTROL, DAT_EVENT, MSG_PROCESSEVENT, &event) == TWRC_DSEVENT && event.TWMessage != MSG_NULL) {
            return event.TWMessage;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    return MSG_NULL;
}

void* TwainApplication::Lock(TW_HANDLE handle) {
    return entryPoints_.DSM_MemLock != nullptr ? entryPoints_.DSM_MemLock(handle) : GlobalLock(handle);
}

void TwainApplication::Unlock(TW_HANDLE handle) {
    if (entryPoints_.DSM_MemUnlock != nullptr) {
        entryPoints_.DSM_MemUnlock(handle);
    } else {
        GlobalUnlock(handle);
    }
}

void TwainApplication::Free(TW_HANDLE handle) {
    if (entryPoints_.DSM_MemFree != nullptr) {
        entryPoints_.DSM_MemFree(handle);
    } else {
        GlobalFree(handle);
    }
}

CapReply GetCapability(TwainApplication& app, TW_UINT16 cap, TW_UINT16 msg) {
    TW_CAPABILITY capability{cap, TWON_DONTCARE16, nullptr};
    CapReply reply;
    reply.code = app.Call(DG_CONTROL, DAT_CAPABILITY, msg, &capability);
    if (reply.code == TWRC_FAILURE) {
        reply.condition = app.Condition();
        return reply;
    }
    reply.conType = capability.ConType;
    if (capability.hContainer != nullptr) {
        // The block may be larger than the container in it, because Windows can round allocations
        // up. Callers therefore test for a minimum size.
        const SIZE_T size = GlobalSize(capability.hContainer);
        const auto* data = static_cast<const unsigned char*>(app.Lock(capability.hContainer));
        reply.container.assign(data, data + size);
        app.Unlock(capability.hContainer);
        app.Free(capability.hContainer);
    }
    return reply;
}

CapReply SetCapability(TwainApplication& app, TW_UINT16 cap, TW_UINT16 itemType, const void* bytes, std::size_t size) {
    TW_CAPABILITY capability{cap, TWON_ONEVALUE, nullptr};
    if (bytes != nullptr) {
        // A ONEVALUE is a 2-byte type and an item field of at least 4 bytes, so a 2-byte value
        // still takes 6. GHND zeroes the bytes the value does not fill.
        capability.hContainer = GlobalAlloc(GHND, 2 + std::max<std::size_t>(size, 4));
        auto* data = static_cast<unsigned char*>(GlobalLock(capability.hContainer));
        std::memcpy(data, &itemType, 2);
        std::memcpy(data + 2, bytes, size);
        GlobalUnlock(capability.hContainer);
    }
    CapReply reply;
    reply.code = app.Call(DG_CONTROL, DAT_CAPABILITY, MSG_SET, &capability);
    if (reply.code == TWRC_FAILURE) reply.condition = app.Condition();
    // The application allocated the container, so it frees it whether or not the SET succeeded.
    if (capability.hContainer != nullptr) GlobalFree(capability.hContainer);
    return reply;
}

CapReply SetNumber(TwainApplication& app, TW_UINT16 cap, TW_UINT16 itemType, double value) {
    if (itemType == TWTY_FIX32) {
        const TW_FIX32 fix = ToFix32(value);
        return SetCapability(app, cap, itemType, &fix, sizeof fix);
    }
    // Fractions are cut off. The machine is little-endian, so the first ItemSize bytes hold the
    // number: -1 as INT16 is sent as FF FF.
    const auto number = static_cast<std::int32_t>(value);
    return SetCapability(app, cap, itemType, &number, ItemSize(itemType));
}

double CurrentNumber(TwainApplication& app, TW_UINT16 cap) {
    const CapReply reply = GetCapability(app, cap, MSG_GETCURRENT);
    if (reply.code != TWRC_SUCCESS || reply.conType != TWON_ONEVALUE || reply.container.size() < 6) {
        return std::numeric_limits<double>::quiet_NaN();
    }
    TW_UINT16 type;
    std::memcpy(&type, reply.container.data(), 2);
    // The item starts at offset 2, so it is copied out with memcpy rather than read through a
    // typed pointer.
    const unsigned char* item = reply.container.data() + 2;
    switch (type) {
        case TWTY_FIX32: {
            TW_FIX32 fix;
            std::memcpy(&fix, item, 4);
            return FromFix32(fix);
        }
        case TWTY_INT16: {
            std::int16_t v;
            std::memcpy(&v, item, 2);
            return v;
        }
        case TWTY_INT32: {
            std::int32_t v;
            std::memcpy(&v, item, 4);
            return v;
        }
        default: {
            std::uint16_t v;
            std::memcpy(&v, item, 2);
            return v;
        }
    }
}

}  // namespace tarnwick::twain::test
