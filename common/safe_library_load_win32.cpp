/*
 * Supplies the shared load decision with the real Win32 loader calls, through a stateless adapter
 * created for each call.
 */
#include <windows.h>

#include "safe_library_load.h"

namespace safe_library {

namespace {

class SystemLoader final : public Loader {
public:
    void* LoadFromDefaultDirectories(const char* name) override {
        return LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS);
    }
    // Must directly follow the failed load: another API call in between could overwrite the
    // thread's last error.
    bool LoadLackedSearchFlags() override { return GetLastError() == ERROR_INVALID_PARAMETER; }
    std::size_t SystemDirectory(char* buffer, std::size_t size) override {
        return GetSystemDirectoryA(buffer, static_cast<UINT>(size));
    }
    void* LoadFromPath(const char* path) override { return LoadLibraryA(path); }
};

}  // namespace

void* LoadFromSafeDirectories(const char* name) {
    SystemLoader loader;
    return LoadFromSafeDirectories(loader, name);
}

}  // namespace safe_library
