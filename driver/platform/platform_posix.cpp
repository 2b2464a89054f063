#include "platform.h"

#include <dlfcn.h>

#include <cerrno>
#include <cstdlib>
#include <ctime>

namespace tarnwick::platform {

// The bare name, so that LD_LIBRARY_PATH (or a port library the caller loaded
// beforehand) selects the port.
ModuleHandle LoadPortLibrary() { return dlopen("libtessport.so", RTLD_NOW | RTLD_LOCAL); }

void* FindSymbol(ModuleHandle module, const char* name) { return dlsym(module, name); }

void UnloadModule(ModuleHandle module) {
    if (module != nullptr) dlclose(module);
}

void* HeapAllocZeroed(std::size_t bytes) { return std::calloc(1, bytes); }

void HeapRelease(void* block) { std::free(block); }

void SleepMilliseconds(std::uint32_t milliseconds) {
    timespec remaining{static_cast<time_t>(milliseconds / 1000),
                       static_cast<long>(milliseconds % 1000) * 1000000L};
    while (nanosleep(&remaining, &remaining) != 0 && errno == EINTR) {
    }
}

}  // namespace tarnwick::platform
