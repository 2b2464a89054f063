// The fake still-image service: implements the few methods Ostrel calls through C-style vtables
// and answers the rest with E_NOTIMPL.
#define CINTERFACE
#include <windows.h>
// windows.h first: sti.h relies on its types.
#include <sti.h>

#include <cstring>
#include <vector>

#include "catch_all.h"
#include "fake_sti.h"

namespace {

// The state below is shared by the one device and the one instance, and lives until
// FakeStiConfigure replaces it.
FakeStiMode mode = kFakeStiAdf;
FakeStiLog log;
// The reply to the latest ESC 'f' and how far reads have got in it. The two belong together:
// whoever changes the reply must set the position back to 0.
std::vector<BYTE> pendingReply;
std::size_t replyPosition = 0;

// Builds a reply of a 4-byte header (STX, status, 16-bit little-endian length) and 42 zeroed data
// bytes, 46 in all, then alters it for the mode. kFakeStiNoOption takes the default branch and
// keeps its data all zero.
std::vector<BYTE> ReplyFor(FakeStiMode answer) {
    constexpr std::size_t kLength = 42;
    std::vector<BYTE> reply = {0x02, 0x00, kLength, 0x00};
    reply.resize(4 + kLength, 0);
    switch (answer) {
        case kFakeStiAdf:
            // The 4 skips the header, so this is data byte 1, and 4 + 6 below is data byte 6.
            reply[4 + 1] = 0x80;
            break;
        case kFakeStiTpu:
            reply[4 + 6] = 0x80;
            break;
        case kFakeStiBoth:
            reply[4 + 1] = 0x80;
            reply[4 + 6] = 0x80;
            break;
        case kFakeStiNoStx:
            reply[0] = 0x15;
            // The ADF bit is set as in a good reply, so only the first byte tells the two apart. A
            // caller that ignored that byte would report an ADF.
            reply[4 + 1] = 0x80;
            break;
        case kFakeStiOverlong:
            reply[2] = 200;
            // The announced bytes really are there, 204 with the header. Resize fills only what it
            // adds: the first 42 data bytes stay zero and the other 158 become 0x80.
            reply.resize(4 + 200, 0x80);
            break;
        default:
            break;
    }
    return reply;
}

// ---- IStiDevice ----

HRESULT STDMETHODCALLTYPE DeviceQueryInterface(IStiDevice*, REFIID, LPVOID* object) {
    *object = nullptr;
    // COM wants the out pointer null when the interface is refused, hence the store before the
    // return.
    return E_NOINTERFACE;
}
// The device is a static object, so no count is kept; the returned 2 is a constant.
ULONG STDMETHODCALLTYPE DeviceAddRef(IStiDevice*) {
    return 2;
}
// Destroys nothing. A test finds a leaked or doubly released device by comparing devicesReleased
// with devicesCreated.
ULONG STDMETHODCALLTYPE DeviceRelease(IStiDevice*) {
    ++log.devicesReleased;
    return 0;
}
HRESULT STDMETHODCALLTYPE DeviceInitialize(IStiDevice*, HINSTANCE, LPCWSTR, DWORD, DWORD) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE DeviceGetCapabilities(IStiDevice*, PSTI_DEV_CAPS) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE DeviceGetStatus(IStiDevice*, PSTI_DEVICE_STATUS) {
    return E_NOTIMPL;
}
// Counts the call only; a reply not yet read stays queued.
HRESULT STDMETHODCALLTYPE DeviceReset(IStiDevice*) {
    ++log.resets;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE DeviceDiagnostic(IStiDevice*, LPSTI_DIAG) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE DeviceEscape(IStiDevice*, STI_RAW_CONTROL_CODE, LPVOID, DWORD, LPVOID, DWORD, LPDWORD) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE DeviceGetLastError(IStiDevice*, LPDWORD) {
    return E_NOTIMPL;
}
// Succeeds even when already locked. Pairing is left for the test to check from the locks and
// unlocks counters.
HRESULT STDMETHODCALLTYPE DeviceLock(IStiDevice*, DWORD timeout) {
    ++log.locks;
    log.lastLockTimeout = timeout;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE DeviceUnlock(IStiDevice*) {
    ++log.unlocks;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE DeviceRawReadData(IStiDevice*, LPVOID buffer, LPDWORD count, LPOVERLAPPED) {
    ++log.reads;
    // Must come before the copy, since *count is overwritten below with the number of bytes
    // delivered.
    if (*count > log.largestReadRequest) log.largestReadRequest = *count;
    // Hands out what is left of the reply, up to *count bytes. For a 46-byte reply, reads of 4 and
    // then 100 deliver 4 and 42, and a third delivers 0.
    DWORD copied = 0;
    auto* bytes = static_cast<BYTE*>(buffer);
    while (copied < *count && replyPosition < pendingReply.size()) bytes[copied++] = pendingReply[replyPosition++];
    *count = copied;
    // Running dry is still S_OK, so the caller learns of a short read from the count alone.
    return S_OK;
}
HRESULT STDMETHODCALLTYPE DeviceRawWriteData(IStiDevice*, LPVOID buffer, DWORD count, LPOVERLAPPED) {
    const auto* bytes = static_cast<const BYTE*>(buffer);
    for (DWORD i = 0; i < count; ++i) {
        // The log keeps the first 8 bytes, while bytesWritten goes on counting: after 10 bytes,
        // written holds the first 8 and bytesWritten is 10.
        if (log.bytesWritten < sizeof log.written) log.written[log.bytesWritten] = bytes[i];
        ++log.bytesWritten;
    }
    // The command must arrive as one write of exactly two bytes; ESC and 'f' in separate writes
    // are logged but queue no reply.
    if (count == 2 && bytes[0] == 0x1B && bytes[1] == 'f') {
        // Making the reply allocates: what that throws stays on this side of the COM call.
        return c_boundary::CatchAll(E_OUTOFMEMORY, [] {
            // The new reply replaces any unread rest of the old one. If building it throws, the
            // old reply and its position are still intact.
            pendingReply = ReplyFor(mode);
            replyPosition = 0;
            return S_OK;
        });
    }
    return S_OK;
}
HRESULT STDMETHODCALLTYPE DeviceRawCommand(IStiDevice*, LPVOID, LPDWORD, LPOVERLAPPED) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE DeviceRawWriteCommand(IStiDevice*, LPVOID, DWORD, LPOVERLAPPED) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE DeviceSubscribe(IStiDevice*, LPSTISUBSCRIBE) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE DeviceGetLastNotificationData(IStiDevice*, LPSTINOTIFY) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE DeviceUnSubscribe(IStiDevice*) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE DeviceGetLastErrorInfo(IStiDevice*, STI_ERROR_INFO*) {
    return E_NOTIMPL;
}

// Entries are matched by position, so they must stand in the order in which sti.h declares the
// methods. DeviceAddRef and DeviceRelease have the same signature, so the compiler would not
// notice a swap of the two.
IStiDeviceVtbl deviceVtbl = {
    DeviceQueryInterface,
    DeviceAddRef,
    DeviceRelease,
    DeviceInitialize,
    DeviceGetCapabilities,
    DeviceGetStatus,
    DeviceReset,
    DeviceDiagnostic,
    DeviceEscape,
    DeviceGetLastError,
    DeviceLock,
    DeviceUnlock,
    DeviceRawReadData,
    DeviceRawWriteData,
    DeviceRawCommand,
    DeviceRawWriteCommand,
    DeviceSubscribe,
    DeviceGetLastNotificationData,
    DeviceUnSubscribe,
    DeviceGetLastErrorInfo,
};
// The one device that each successful StiCreateDevice hands out. A C-style COM object is just a
// pointer to its vtable, so it needs no other member.
IStiDevice device = {&deviceVtbl};

// ---- IStillImageW ----

HRESULT STDMETHODCALLTYPE StiQueryInterface(IStillImageW*, REFIID, LPVOID* object) {
    *object = nullptr;
    return E_NOINTERFACE;
}
ULONG STDMETHODCALLTYPE StiAddRef(IStillImageW*) {
    return 2;
}
// Like DeviceRelease, only counts; the instance is static too.
ULONG STDMETHODCALLTYPE StiRelease(IStillImageW*) {
    ++log.instancesReleased;
    return 0;
}
HRESULT STDMETHODCALLTYPE StiInitialize(IStillImageW*, HINSTANCE, DWORD) {
    return S_OK;
}
HRESULT STDMETHODCALLTYPE StiGetDeviceList(IStillImageW*, DWORD, DWORD, DWORD*, LPVOID*) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE StiGetDeviceInfo(IStillImageW*, LPWSTR, LPVOID*) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE StiCreateDevice(IStillImageW*, LPWSTR name, DWORD createMode, PSTIDEVICE* created,
                                          LPUNKNOWN) {
    // Logged ahead of the mode check, so a refused creation also shows which name and mode were
    // asked for.
    log.lastCreateMode = createMode;
    // Copies at most 63 characters and a terminator, which fits lastDeviceName; a longer name is
    // cut.
    lstrcpynW(log.lastDeviceName, name, 64);
    *created = nullptr;
    // The out pointer is already null here, and devicesCreated counts successes only.
    if (mode == kFakeStiNoDevice) return HRESULT_FROM_WIN32(ERROR_DEV_NOT_EXIST);
    ++log.devicesCreated;
    *created = &device;
    return S_OK;
}
HRESULT STDMETHODCALLTYPE StiGetDeviceValue(IStillImageW*, LPWSTR, LPWSTR, LPDWORD, LPBYTE, LPDWORD) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE StiSetDeviceValue(IStillImageW*, LPWSTR, LPWSTR, DWORD, LPBYTE, DWORD) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE StiGetLaunchInformation(IStillImageW*, LPWSTR, DWORD*, LPWSTR) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE StiRegisterLaunchApplication(IStillImageW*, LPWSTR, LPWSTR) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE StiUnregisterLaunchApplication(IStillImageW*, LPWSTR) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE StiEnableHwNotifications(IStillImageW*, LPCWSTR, WINBOOL) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE StiGetHwNotificationState(IStillImageW*, LPCWSTR, WINBOOL*) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE StiRefreshDeviceBus(IStillImageW*, LPCWSTR) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE StiLaunchApplicationForDevice(IStillImageW*, LPWSTR, LPWSTR, LPSTINOTIFY) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE StiSetupDeviceParameters(IStillImageW*, PSTI_DEVICE_INFORMATIONW) {
    return E_NOTIMPL;
}
HRESULT STDMETHODCALLTYPE StiWriteToErrorLog(IStillImageW*, DWORD, LPCWSTR) {
    return E_NOTIMPL;
}

// Position decides here too: the order must be that of IStillImageW in sti.h.
IStillImageWVtbl stillImageVtbl = {
    StiQueryInterface,
    StiAddRef,
    StiRelease,
    StiInitialize,
    StiGetDeviceList,
    StiGetDeviceInfo,
    StiCreateDevice,
    StiGetDeviceValue,
    StiSetDeviceValue,
    StiGetLaunchInformation,
    StiRegisterLaunchApplication,
    StiUnregisterLaunchApplication,
    StiEnableHwNotifications,
    StiGetHwNotificationState,
    StiRefreshDeviceBus,
    StiLaunchApplicationForDevice,
    StiSetupDeviceParameters,
    StiWriteToErrorLog,
};
IStillImageW stillImage = {&stillImageVtbl};

}  // namespace

extern "C" {

// Accepts whatever version is asked for and logs it for the test to check.
HRESULT WINAPI StiCreateInstanceW(HINSTANCE, DWORD version, IStillImageW** created, LPUNKNOWN) {
    log.lastVersion = version;
    ++log.instancesCreated;
    *created = &stillImage;
    return S_OK;
}

// Starts a new scenario: sets the answer, zeroes the log and drops any reply left over. Call it
// before the code under test, as the state otherwise carries over from the scenario before.
void WINAPI FakeStiConfigure(DWORD answer) {
    mode = static_cast<FakeStiMode>(answer);
    log = FakeStiLog{};
    pendingReply.clear();
    replyPosition = 0;
}

void WINAPI FakeStiReadLog(FakeStiLog* out) {
    *out = log;
}

}  // extern "C"
