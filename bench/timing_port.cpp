// A port library for the page benchmark: it forwards every DD function to the simulated scanner
// and adds up the (wall-clock) time spent inside it, so that the benchmark can tell the
// simulator's share of a page (rendering the chart) from the driver's and the caller's.
#include <dlfcn.h>
#include <tessport/tessport.h>

#include <chrono>
#include <cstdint>

#ifndef TIMING_PORT_TARGET
#error "TIMING_PORT_TARGET must name the simulator's port library"
#endif

namespace {

// A steady clock: reading the thread's CPU clock is a system call here, too slow for every
// exchange.
double Seconds() { return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count(); }

// The simulator's functions.
struct Target {
    decltype(&DDGetOpsys) getOpsys = nullptr;
    decltype(&DDInit) init = nullptr;
    decltype(&DDIsReady) isReady = nullptr;
    decltype(&DDOpen) open = nullptr;
    decltype(&DDClose) close = nullptr;
    decltype(&DDRead) read = nullptr;
    decltype(&DDWrite) write = nullptr;
    decltype(&DDExit) exit = nullptr;
    decltype(&DDSave) save = nullptr;
};

template <typename F>
void Bind(void* library, const char* name, F& function) {
    function = reinterpret_cast<F>(dlsym(library, name));
}

double g_seconds = 0;

const Target& TheTarget() {
    static const Target target = [] {
        Target t;
        void* library = dlopen(TIMING_PORT_TARGET, RTLD_NOW | RTLD_LOCAL);
        if (library == nullptr) return t;
        Bind(library, "DDGetOpsys", t.getOpsys);
        Bind(library, "DDInit", t.init);
        Bind(library, "DDIsReady", t.isReady);
        Bind(library, "DDOpen", t.open);
        Bind(library, "DDClose", t.close);
        Bind(library, "DDRead", t.read);
        Bind(library, "DDWrite", t.write);
        Bind(library, "DDExit", t.exit);
        Bind(library, "DDSave", t.save);
        return t;
    }();
    return target;
}

// Calls the simulator's function and counts the time it took.
template <typename F, typename... Arguments>
std::int32_t Timed(F function, Arguments... arguments) {
    if (function == nullptr) return -1;
    const double start = Seconds();
    const std::int32_t result = function(arguments...);
    g_seconds += Seconds() - start;
    return result;
}

}  // namespace

extern "C" {

TESSPORT_API double TimingPortSeconds(void) { return g_seconds; }
TESSPORT_API void TimingPortReset(void) { g_seconds = 0; }

TESSPORT_API int32_t TESSPORT_CALL DDGetOpsys(void) { return Timed(TheTarget().getOpsys); }
TESSPORT_API int32_t TESSPORT_CALL DDInit(uint32_t rootKey, const char* path, const char* name, uint32_t kind,
                                          const char* product) {
    return Timed(TheTarget().init, rootKey, path, name, kind, product);
}
TESSPORT_API int32_t TESSPORT_CALL DDIsReady(void) { return Timed(TheTarget().isReady); }
TESSPORT_API int32_t TESSPORT_CALL DDOpen(void) { return Timed(TheTarget().open); }
TESSPORT_API int32_t TESSPORT_CALL DDClose(uint32_t zero) { return Timed(TheTarget().close, zero); }
TESSPORT_API int32_t TESSPORT_CALL DDRead(void* buffer, uint32_t count) { return Timed(TheTarget().read, buffer, count); }
TESSPORT_API int32_t TESSPORT_CALL DDWrite(const void* buffer, uint32_t count) {
    return Timed(TheTarget().write, buffer, count);
}
TESSPORT_API int32_t TESSPORT_CALL DDExit(void) { return Timed(TheTarget().exit); }
TESSPORT_API int32_t TESSPORT_CALL DDSave(void) { return Timed(TheTarget().save); }

}  // extern "C"
