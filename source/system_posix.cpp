/*
 * Implements the operating system layer on the dynamic loader and the C library's environment
 * calls.
 */
#include <dlfcn.h>

#include <cstdlib>

#include "system.h"

namespace tarnwick::source::os {

void* OpenLibrary(const std::string& path, bool shareSymbols, std::string& error) {
    // RTLD_NOW resolves undefined functions here, so a missing one fails this load instead of a
    // later call.
    void* library = dlopen(path.c_str(), RTLD_NOW | (shareSymbols ? RTLD_GLOBAL : RTLD_LOCAL));
    if (library == nullptr) {
        // dlerror clears its message when read, so it is called once and kept.
        const char* reason = dlerror();
        error = reason != nullptr ? reason : "cannot load " + path;
    }
    return library;
}

void* LibrarySymbol(void* library, const char* name) { return dlsym(library, name); }

void CloseLibrary(void* library) { dlclose(library); }

void SetEnvironment(const char* name, const std::string& value) { setenv(name, value.c_str(), 1); }

void UnsetEnvironment(const char* name) { unsetenv(name); }

std::string BuiltLibraryPath(const std::string& path) { return path; }

}  // namespace tarnwick::source::os
