// Loading a DLL by name without ever searching the current directory, so that a DLL planted
// in the working folder is not picked up: the safe default directories (the application's
// directory and the system directories), else, on loaders that lack the safe search flags,
// the system directory. Shared by the driver (tessport.dll) and Ostrel (sti.dll); built
// without exceptions.
#pragma once

#include <cstddef>

namespace safe_library {

// The loader calls the decision needs, passed in so that it can be tested without a loader.
class Loader {
public:
    // LoadLibraryExA(name, nullptr, LOAD_LIBRARY_SEARCH_DEFAULT_DIRS); null on failure.
    virtual void* LoadFromDefaultDirectories(const char* name) = 0;
    // The last load failed because the loader does not know the safe search flags
    // (ERROR_INVALID_PARAMETER on systems without that loader update).
    virtual bool LoadLackedSearchFlags() = 0;
    // As GetSystemDirectoryA: the length written without the NUL, 0 on failure, the size
    // needed when `size` is too small.
    virtual std::size_t SystemDirectory(char* buffer, std::size_t size) = 0;
    // LoadLibraryA of a full path; null on failure.
    virtual void* LoadFromPath(const char* path) = 0;

protected:
    ~Loader() = default;
};

// Longest path the loader takes, NUL included (MAX_PATH).
inline constexpr std::size_t kMaxPath = 260;

// `name` as the header says; null when it cannot be loaded from there.
void* LoadFromSafeDirectories(Loader& loader, const char* name);

#ifdef _WIN32
// The same with the system's loader.
void* LoadFromSafeDirectories(const char* name);
#endif

}  // namespace safe_library
