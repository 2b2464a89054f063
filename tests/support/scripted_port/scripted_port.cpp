/*
 * Plays the port library to the driver through the DD functions, while a test steers and inspects
 * it through the Script functions. Both sides work on the single Script behind State(). Bytes
 * queued by ScriptQueueReply leave through DDRead, and those given to DDWrite collect for
 * ScriptWritten. Opens, reads and writes first pass CallFails, which counts them and applies the
 * failure set for their kind. The state outlasts a test, so each scenario should begin with
 * ScriptReset.
 */
#include "scripted_port.h"

#include "catch_all.h"

#include <cstring>
#include <deque>
#include <string>
#include <vector>

namespace {

struct Failure {
    uint32_t k = 0;  // 0 = never
    bool persistent = false;
};

// The initial values are the state that ScriptReset restores, so a new field needs a sensible
// default here.
struct Script {
    int32_t ready = 0;
    int32_t opsys = 1;
    std::deque<uint8_t> replies;
    std::vector<uint8_t> written;
    // This array and failures are indexed by ScriptCall, so a new kind of call needs both
    // enlarged.
    uint32_t calls[3] = {0, 0, 0};
    Failure failures[3];
    uint32_t closes = 0;
    bool open = false;
    bool initCalled = false;
    uint32_t rootKey = 0;
    uint32_t storageKind = 0;
    std::string path, name, productKey;
};

// A local static is built on first use, so the script exists however early another library calls
// in.
Script& State() {
    static Script script;
    return script;
}

// Counts the call and tells whether it is one that must fail.
bool CallFails(ScriptCall call) {
    Script& s = State();
    // Failed calls count too, which keeps k a plain call number.
    const uint32_t n = ++s.calls[call];
    const Failure& f = s.failures[call];
    // With k = 2, call 1 passes, call 2 fails and call 3 passes again, or fails too when
    // persistent is set.
    return f.k != 0 && (n == f.k || (f.persistent && n > f.k));
}

// Writes all 64 bytes of the destination: strncpy pads a short text with zeros, and a longer one
// is cut to 63 characters.
void CopyOut(const std::string& text, char* destination) {
    std::strncpy(destination, text.c_str(), 63);
    destination[63] = '\0';
}

constexpr int32_t kFailed = 1;

}  // namespace

using c_boundary::CatchAll;

// Functions that may allocate catch what that throws: no exception reaches the driver.
extern "C" {

TESSPORT_API void ScriptReset(void) {
    CatchAll([] { State() = Script{}; });
}
TESSPORT_API void ScriptSetReady(int32_t isReadyResult) { State().ready = isReadyResult; }
TESSPORT_API void ScriptSetOpsys(int32_t opsys) { State().opsys = opsys; }

TESSPORT_API void ScriptQueueReply(const void* bytes, uint32_t count) {
    CatchAll([=] {
        const auto* p = static_cast<const uint8_t*>(bytes);
        State().replies.insert(State().replies.end(), p, p + count);
    });
}

TESSPORT_API void ScriptFailAt(ScriptCall call, uint32_t k, int32_t persistent) {
    // Replaces the earlier failure of this kind but leaves its counter alone. After 3 calls, k = 5
    // hits the second call from now, and a non-persistent k = 3 never fires.
    State().failures[call] = Failure{k, persistent != 0};
}

TESSPORT_API uint32_t ScriptCallCount(ScriptCall call) { return State().calls[call]; }

TESSPORT_API uint32_t ScriptWritten(void* buffer, uint32_t capacity) {
    const std::vector<uint8_t>& w = State().written;
    const uint32_t n = static_cast<uint32_t>(w.size());
    if (buffer != nullptr && n != 0) std::memcpy(buffer, w.data(), n < capacity ? n : capacity);
    // Gives the full size even when less was copied, so a caller can ask with a null buffer first
    // and then allocate.
    return n;
}

TESSPORT_API uint32_t ScriptPendingReply(void) { return static_cast<uint32_t>(State().replies.size()); }
TESSPORT_API uint32_t ScriptCloseCount(void) { return State().closes; }
TESSPORT_API int32_t ScriptIsOpen(void) { return State().open ? 1 : 0; }

TESSPORT_API int32_t ScriptLastInit(uint32_t* rootKey, uint32_t* storageKind, char* path, char* name,
                                    char* productKey) {
    const Script& s = State();
    // The caller's variables and buffers stay untouched in this case.
    if (!s.initCalled) return 0;
    *rootKey = s.rootKey;
    *storageKind = s.storageKind;
    CopyOut(s.path, path);
    CopyOut(s.name, name);
    CopyOut(s.productKey, productKey);
    return 1;
}

TESSPORT_API int32_t TESSPORT_CALL DDGetOpsys(void) { return State().opsys; }

TESSPORT_API int32_t TESSPORT_CALL DDInit(uint32_t rootKey, const char* path, const char* name,
                                          uint32_t storageKind, const char* productKey) {
    return CatchAll(kFailed, [=] {
        Script& s = State();
        // Set before the strings are copied, so a call that runs out of memory still shows up as
        // made.
        s.initCalled = true;
        s.rootKey = rootKey;
        s.storageKind = storageKind;
        // Stores a copy of the text, so the caller's string need not outlive the call; null is
        // recorded as empty.
        s.path = path != nullptr ? path : "";
        s.name = name != nullptr ? name : "";
        s.productKey = productKey != nullptr ? productKey : "";
        return 0;
    });
}

TESSPORT_API int32_t TESSPORT_CALL DDIsReady(void) { return State().ready; }

TESSPORT_API int32_t TESSPORT_CALL DDOpen(void) {
    // A scripted failure leaves the open flag as it was.
    if (CallFails(SCRIPT_OPEN)) return 1;
    State().open = true;
    return 0;
}

// Counts each close, even of a port that is not open, so a test can spot a surplus one.
TESSPORT_API int32_t TESSPORT_CALL DDClose(uint32_t) {
    State().open = false;
    ++State().closes;
    return 0;
}

// A read the script cannot satisfy in full fails and consumes nothing, as a port that
// timed out waiting for the scanner.
TESSPORT_API int32_t TESSPORT_CALL DDRead(void* buffer, uint32_t count) {
    if (CallFails(SCRIPT_READ)) return 1;
    std::deque<uint8_t>& r = State().replies;
    // With 3 bytes queued, a read of 4 fails, is still counted and leaves the 3 for a later,
    // smaller read.
    if (r.size() < count) return 1;
    std::copy(r.begin(), r.begin() + count, static_cast<uint8_t*>(buffer));
    r.erase(r.begin(), r.begin() + count);
    return 0;
}

TESSPORT_API int32_t TESSPORT_CALL DDWrite(const void* buffer, uint32_t count) {
    // A write made to fail records none of its bytes.
    if (CallFails(SCRIPT_WRITE)) return kFailed;
    return CatchAll(kFailed, [=] {
        const auto* p = static_cast<const uint8_t*>(buffer);
        State().written.insert(State().written.end(), p, p + count);
        return 0;
    });
}

TESSPORT_API int32_t TESSPORT_CALL DDExit(void) { return 0; }
TESSPORT_API int32_t TESSPORT_CALL DDSave(void) { return 0; }

}  // extern "C"
