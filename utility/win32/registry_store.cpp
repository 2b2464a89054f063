#include "registry_store.h"

#include <windows.h>

#include <algorithm>

namespace ostrel {

namespace {

// An open key that closes itself.
class Key {
public:
    Key() = default;
    ~Key() {
        if (handle_ != nullptr) RegCloseKey(handle_);
    }
    Key(const Key&) = delete;
    Key& operator=(const Key&) = delete;

    bool OpenForReading(const char* path) {
        return RegOpenKeyExA(HKEY_CURRENT_USER, path, 0, KEY_READ, &handle_) == ERROR_SUCCESS;
    }
    bool Create(const char* path) { return RegCreateKeyA(HKEY_CURRENT_USER, path, &handle_) == ERROR_SUCCESS; }
    HKEY Handle() const { return handle_; }

private:
    HKEY handle_ = nullptr;
};

}  // namespace

std::optional<std::uint32_t> RegistryStore::ReadNumber(const char* key, const char* name) {
    Key opened;
    if (!opened.OpenForReading(key)) return std::nullopt;
    DWORD value = 0;
    DWORD size = sizeof value;
    // A value larger than 4 bytes fails with ERROR_MORE_DATA and counts as missing.
    if (RegQueryValueExA(opened.Handle(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(&value), &size) !=
        ERROR_SUCCESS) {
        return std::nullopt;
    }
    return value;
}

std::optional<std::string> RegistryStore::ReadText(const char* key, const char* name) {
    Key opened;
    if (!opened.OpenForReading(key)) return std::nullopt;
    DWORD size = 0;
    if (RegQueryValueExA(opened.Handle(), name, nullptr, nullptr, nullptr, &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    // Sized from the value itself, so a long value is read whole and never overflows.
    std::string text(size, '\0');
    if (size > 0 && RegQueryValueExA(opened.Handle(), name, nullptr, nullptr, reinterpret_cast<BYTE*>(text.data()),
                                     &size) != ERROR_SUCCESS) {
        return std::nullopt;
    }
    text.resize(std::min<std::size_t>(size, text.size()));
    // Whether or not the writer stored a terminating zero, the text ends at the first one.
    if (const std::size_t zero = text.find('\0'); zero != std::string::npos) text.resize(zero);
    return text;
}

bool RegistryStore::WriteNumber(const char* key, const char* name, std::uint32_t value) {
    Key created;
    if (!created.Create(key)) return false;
    const DWORD data = value;
    return RegSetValueExA(created.Handle(), name, 0, REG_DWORD, reinterpret_cast<const BYTE*>(&data), sizeof data) ==
           ERROR_SUCCESS;
}

bool RegistryStore::WriteText(const char* key, const char* name, std::string_view text) {
    Key created;
    if (!created.Create(key)) return false;
    return RegSetValueExA(created.Handle(), name, 0, REG_SZ, reinterpret_cast<const BYTE*>(text.data()),
                          static_cast<DWORD>(text.size())) == ERROR_SUCCESS;
}

}  // namespace ostrel
