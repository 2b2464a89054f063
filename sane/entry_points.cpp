// The SANE entry points. Each is exported twice: as sane_* for a frontend that loads this
// backend as its libsane, and as sane_tarnwick_* for libsane's dll layer, which adds the
// "tarnwick:" prefix to device names itself. No exception leaves them.
#include <cstdlib>
#include <cstring>
#include <utility>

#include "backend.h"
#include "catch_all.h"
#include "messages.h"
#include "sane_api.h"

#ifndef TARNWICK_SANE_CONFIG_DIR
#error "TARNWICK_SANE_CONFIG_DIR must name the folder of tarnwick.conf"
#endif
#ifndef TARNWICK_SANE_DEFAULT_DRIVER
#error "TARNWICK_SANE_DEFAULT_DRIVER must name the driver library"
#endif
#ifndef TARNWICK_SANE_DEFAULT_SIMULATOR
#error "TARNWICK_SANE_DEFAULT_SIMULATOR must name the simulator's port library"
#endif
#ifndef TARNWICK_SANE_BUILD
#error "TARNWICK_SANE_BUILD must be the project's version as SANE's build number"
#endif

namespace tarnwick::sane {
namespace {

constexpr SANE_Int kBuild = TARNWICK_SANE_BUILD;

// Plain pointer: a frontend that never calls sane_exit must not have the driver closed by a
// static destructor after the driver's own unload.
Backend* g_backend = nullptr;

// A frontend in C may pass any int for an enumeration; reading a value the enumeration does not
// list as the enumeration would be undefined, so its code is taken as the int it is.
template <typename Enum>
int CodeOf(const Enum& value) {
    static_assert(sizeof(Enum) == sizeof(int));
    int code;
    std::memcpy(&code, &value, sizeof code);
    return code;
}

// Being noexcept, this would end the process rather than let an exception that got past CatchAll
// unwind into a frontend written in C. The two statuses are the failure answers it hands to
// CatchAll.
template <typename Call>
SANE_Status Guarded(Call&& call) noexcept {
    return c_boundary::CatchAll(SANE_STATUS_NO_MEM, SANE_STATUS_IO_ERROR, std::forward<Call>(call));
}

// Runs a call on the device behind a handle. The handle is not cast to a device here but looked up
// in the backend, so a call before Init, after Exit or with a handle that Find does not know ends
// in SANE_STATUS_INVAL. The lookup runs inside Guarded as well, so it may throw like the call
// itself.
template <typename Call>
SANE_Status WithDevice(SANE_Handle handle, Call&& call) noexcept {
    return Guarded([&] {
        ScannerDevice* device = g_backend != nullptr ? g_backend->Find(handle) : nullptr;
        return device != nullptr ? call(*device) : SANE_STATUS_INVAL;
    });
}

// Works before Init and twice in a row, since deleting null does nothing. Clearing the pointer is
// what makes later calls answer SANE_STATUS_INVAL instead of reaching a deleted backend.
void Exit() noexcept {
    delete g_backend;
    g_backend = nullptr;
}

// Builds the backend afresh. g_backend is assigned last, so if reading the configuration or
// building the backend throws, it stays null and the other entry points refuse to work.
SANE_Status Init(SANE_Int* versionCode) {
    // A second sane_init without a sane_exit between them would otherwise leak the previous
    // backend.
    Exit();
    if (versionCode != nullptr) *versionCode = SANE_VERSION_CODE(SANE_CURRENT_MAJOR, SANE_CURRENT_MINOR, kBuild);
    // Has to come before the warnings below, which Debug drops or prints by the level set here.
    ConfigureMessages(std::getenv("SANE_DEBUG_TARNWICK"));
    bool found = false;
    BackendConfig config =
        LoadConfig(ConfigDirectories(std::getenv("SANE_CONFIG_DIR"), TARNWICK_SANE_CONFIG_DIR), found);
    for (const std::string& warning : config.warnings) Debug("tarnwick.conf " + warning);
    // The paths are copied out of config before the next statement moves from it; the other way
    // round they would be read from strings with unspecified contents.
    LibraryPaths paths{config.driverPath.empty() ? TARNWICK_SANE_DEFAULT_DRIVER : config.driverPath,
                       config.simulatorPath.empty() ? TARNWICK_SANE_DEFAULT_SIMULATOR : config.simulatorPath};
    g_backend = new Backend(std::move(config), std::move(paths));
    return SANE_STATUS_GOOD;
}

// With prefixed set the names are to carry "tarnwick:" already. On refusal *list is left as it
// was.
SANE_Status GetDevices(const SANE_Device*** list, bool prefixed) {
    if (list == nullptr || g_backend == nullptr) return SANE_STATUS_INVAL;
    *list = g_backend->Devices(prefixed);
    return SANE_STATUS_GOOD;
}

// Checks only what it needs itself, the place for the handle and the backend; the name goes to
// Backend::Open as it came.
SANE_Status Open(SANE_String_Const name, SANE_Handle* handle) {
    if (handle == nullptr || g_backend == nullptr) return SANE_STATUS_INVAL;
    return g_backend->Open(name, *handle);
}

// SANE's close has no result, so the status is dropped; the lambda returns one only because
// Guarded expects it.
void Close(SANE_Handle handle) noexcept {
    Guarded([&] {
        if (g_backend != nullptr) g_backend->Close(handle);
        return SANE_STATUS_GOOD;
    });
}

// Null is the one failure answer here: no backend, an unknown handle and an exception all look the
// same to the frontend.
const SANE_Option_Descriptor* Descriptor(SANE_Handle handle, SANE_Int option) noexcept {
    return c_boundary::CatchAll<const SANE_Option_Descriptor*>(nullptr, [&] {
        ScannerDevice* device = g_backend != nullptr ? g_backend->Find(handle) : nullptr;
        return device != nullptr ? device->Descriptor(option) : nullptr;
    });
}

// Only passes the request on to the device. Without a backend or a known handle nothing happens,
// as SANE gives cancel no way to report it.
void Cancel(SANE_Handle handle) noexcept {
    c_boundary::CatchAll([&] {
        if (ScannerDevice* device = g_backend != nullptr ? g_backend->Find(handle) : nullptr) device->RequestCancel();
    });
}

// Takes an int so that a code outside the enumeration can reach the last line. The answers are
// string literals, so a frontend may keep the pointer even after sane_exit.
SANE_String_Const StatusText(int status) noexcept {
    switch (status) {
        case SANE_STATUS_GOOD: return "Success";
        case SANE_STATUS_UNSUPPORTED: return "Operation not supported";
        case SANE_STATUS_CANCELLED: return "Operation was cancelled";
        case SANE_STATUS_DEVICE_BUSY: return "Device busy";
        case SANE_STATUS_INVAL: return "Invalid argument";
        case SANE_STATUS_EOF: return "End of file reached";
        case SANE_STATUS_JAMMED: return "Document feeder jammed";
        case SANE_STATUS_NO_DOCS: return "Document feeder out of documents";
        case SANE_STATUS_COVER_OPEN: return "Scanner cover is open";
        case SANE_STATUS_IO_ERROR: return "Error during device I/O";
        case SANE_STATUS_NO_MEM: return "Out of memory";
        case SANE_STATUS_ACCESS_DENIED: return "Access to resource has been denied";
    }
    return "Unknown status";
}

}  // namespace
}  // namespace tarnwick::sane

using namespace tarnwick::sane;

// Both names of every entry point share one body.
#define TARNWICK_SANE_ENTRY(result, name, params) \
    extern "C" result sane_##name params __attribute__((alias("sane_tarnwick_" #name))); \
    extern "C" result sane_tarnwick_##name params

// The authorisation callback is left unnamed because nothing here uses it.
TARNWICK_SANE_ENTRY(SANE_Status, init, (SANE_Int * version_code, SANE_Auth_Callback)) {
    return Guarded([&] { return Init(version_code); });
}

TARNWICK_SANE_ENTRY(void, exit, (void)) { Exit(); }

// This entry point is written out twice instead of through the macro because the two names need
// different bodies: the dll layer gets "sim:esc-b8" and puts its prefix in front, while a frontend
// that loads the backend directly gets "tarnwick:sim:esc-b8". FindDevice accepts either form.
extern "C" SANE_Status sane_tarnwick_get_devices(const SANE_Device*** device_list, SANE_Bool) {
    return Guarded([&] { return GetDevices(device_list, false); });
}

extern "C" SANE_Status sane_get_devices(const SANE_Device*** device_list, SANE_Bool) {
    return Guarded([&] { return GetDevices(device_list, true); });
}

TARNWICK_SANE_ENTRY(SANE_Status, open, (SANE_String_Const devicename, SANE_Handle* handle)) {
    return Guarded([&] { return Open(devicename, handle); });
}

TARNWICK_SANE_ENTRY(void, close, (SANE_Handle handle)) { Close(handle); }

TARNWICK_SANE_ENTRY(const SANE_Option_Descriptor*, get_option_descriptor, (SANE_Handle handle, SANE_Int option)) {
    return Descriptor(handle, option);
}

// The action goes on as an int, because a value outside SANE_Action must not be read as that type.
TARNWICK_SANE_ENTRY(SANE_Status, control_option,
                    (SANE_Handle handle, SANE_Int option, SANE_Action action, void* value, SANE_Int* info)) {
    return WithDevice(handle, [&](ScannerDevice& device) { return device.Control(option, CodeOf(action), value, info); });
}

TARNWICK_SANE_ENTRY(SANE_Status, get_parameters, (SANE_Handle handle, SANE_Parameters* params)) {
    return WithDevice(handle, [&](ScannerDevice& device) {
        // The handle is judged first, so params is looked at only once a device has been found.
        return params != nullptr ? device.GetParameters(*params) : SANE_STATUS_INVAL;
    });
}

TARNWICK_SANE_ENTRY(SANE_Status, start, (SANE_Handle handle)) {
    return WithDevice(handle, [&](ScannerDevice& device) { return device.Start(); });
}

TARNWICK_SANE_ENTRY(SANE_Status, read, (SANE_Handle handle, SANE_Byte* data, SANE_Int max_length, SANE_Int* length)) {
    // Checked ahead of the handle because the length is written before the device is looked up; a
    // frontend that passes a bad handle still finds 0 there.
    if (length == nullptr) return SANE_STATUS_INVAL;
    // Whatever the answer, no byte was handed out unless the device says so.
    *length = 0;
    return WithDevice(handle, [&](ScannerDevice& device) { return device.Read(data, max_length, *length); });
}

TARNWICK_SANE_ENTRY(void, cancel, (SANE_Handle handle)) { Cancel(handle); }

// Reads block until data is there; there is no descriptor to wait on.
TARNWICK_SANE_ENTRY(SANE_Status, set_io_mode, (SANE_Handle handle, SANE_Bool non_blocking)) {
    // The device is not used, but going through WithDevice makes an unknown handle answer
    // SANE_STATUS_INVAL rather than a status about the mode.
    return WithDevice(handle, [&](ScannerDevice&) {
        return non_blocking == SANE_FALSE ? SANE_STATUS_GOOD : SANE_STATUS_UNSUPPORTED;
    });
}

// Unsupported for every known handle; the pointer for the descriptor is never written.
TARNWICK_SANE_ENTRY(SANE_Status, get_select_fd, (SANE_Handle handle, SANE_Int*)) {
    return WithDevice(handle, [&](ScannerDevice&) { return SANE_STATUS_UNSUPPORTED; });
}

TARNWICK_SANE_ENTRY(SANE_String_Const, strstatus, (SANE_Status status)) { return StatusText(CodeOf(status)); }
