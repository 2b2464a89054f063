/*
 * Implements the loader functions with dlopen, using a library path fixed at build time.
 */
#include <dlfcn.h>

#include "dynamic_library.h"

namespace tarnwick::test {

void* OpenDriverLibrary(std::string& error) {
    // RTLD_NOW resolves undefined functions here, so a missing one fails the open instead of a
    // later call.
    void* module = dlopen(TARNWICK_LIBRARY_PATH, RTLD_NOW | RTLD_LOCAL);
    if (module == nullptr) error = dlerror();
    return module;
}

void* LibrarySymbol(void* module, const char* name) { return dlsym(module, name); }

void CloseLibrary(void* module) { dlclose(module); }

}  // namespace tarnwick::test
