#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace ostrel {

// Named values below keys of the current user's settings (the registry on Windows). Reads give
// nothing for a missing key or value; writes create the key as needed. Text is stored as its
// bytes without a terminating zero, numbers as 32-bit values.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<std::uint32_t> ReadNumber(const char* key, const char* name) = 0;
    virtual std::optional<std::string> ReadText(const char* key, const char* name) = 0;
    virtual bool WriteNumber(const char* key, const char* name, std::uint32_t value) = 0;
    virtual bool WriteText(const char* key, const char* name, std::string_view text) = 0;
};

}  // namespace ostrel
