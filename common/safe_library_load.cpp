#include "safe_library_load.h"

#include <cstring>

namespace safe_library {

void* LoadFromSafeDirectories(Loader& loader, const char* name) {
    if (void* library = loader.LoadFromDefaultDirectories(name)) return library;
    // Any other failure means the library is not in those directories, the system
    // directory among them: there is nowhere else it may be taken from.
    if (!loader.LoadLackedSearchFlags()) return nullptr;
    char path[kMaxPath];
    const std::size_t length = loader.SystemDirectory(path, sizeof path);
    const std::size_t nameLength = std::strlen(name);
    if (length == 0 || length >= sizeof path || length + 1 + nameLength >= sizeof path) return nullptr;
    path[length] = '\\';
    std::memcpy(path + length + 1, name, nameLength + 1);
    return loader.LoadFromPath(path);
}

}  // namespace safe_library
