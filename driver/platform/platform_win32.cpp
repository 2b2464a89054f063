#include "platform.h"

#include <windows.h>

#include <cstring>

#include "safe_library_load.h"

namespace tarnwick::platform {

namespace {

// The directory of the module that holds this code (tarnwick.dll), with a trailing
// backslash; empty when it cannot be found or does not fit.
bool OwnDirectory(char (&path)[MAX_PATH]) {
    HMODULE self = nullptr;
    if (!GetModuleHandleExA(GET_MODULE_HANDLE_EX_FLAG_FROM_ADDRESS |
                                GET_MODULE_HANDLE_EX_FLAG_UNCHANGED_REFCOUNT,
                            reinterpret_cast<LPCSTR>(&OwnDirectory), &self)) {
        return false;
    }
    DWORD length = GetModuleFileNameA(self, path, MAX_PATH);
    if (length == 0 || length >= MAX_PATH) return false;
    char* slash = std::strrchr(path, '\\');
    if (slash == nullptr) return false;
    slash[1] = '\0';
    return true;
}

}  // namespace

// tessport.dll from the driver's own directory, else from the safe default directories
// (application directory, system directories), and on loaders without the safe search flags
// from the system directory. Never from the current directory, so a DLL planted in the
// working folder is not picked up.
ModuleHandle LoadPortLibrary() {
    static const char kName[] = "tessport.dll";
    char path[MAX_PATH];
    if (OwnDirectory(path) && std::strlen(path) + sizeof kName <= MAX_PATH) {
        std::strcat(path, kName);
        if (GetFileAttributesA(path) != INVALID_FILE_ATTRIBUTES) {
            return LoadLibraryExA(path, nullptr, LOAD_WITH_ALTERED_SEARCH_PATH);
        }
    }
    return safe_library::LoadFromSafeDirectories(kName);
}

void* FindSymbol(ModuleHandle module, const char* name) {
    return reinterpret_cast<void*>(GetProcAddress(static_cast<HMODULE>(module), name));
}

void UnloadModule(ModuleHandle module) {
    if (module != nullptr) FreeLibrary(static_cast<HMODULE>(module));
}

void* HeapAllocZeroed(std::size_t bytes) { return HeapAlloc(GetProcessHeap(), HEAP_ZERO_MEMORY, bytes); }

void HeapRelease(void* block) {
    if (block != nullptr) HeapFree(GetProcessHeap(), 0, block);
}

void SleepMilliseconds(std::uint32_t milliseconds) { Sleep(milliseconds); }

}  // namespace tarnwick::platform
