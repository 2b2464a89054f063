#pragma once

#include "../core/settings_store.h"

namespace ostrel {

// Values below HKEY_CURRENT_USER. Text is written without its terminating zero, as the
// programs that read these values expect; the type of a value read is not examined.
class RegistryStore : public SettingsStore {
public:
    std::optional<std::uint32_t> ReadNumber(const char* key, const char* name) override;
    std::optional<std::string> ReadText(const char* key, const char* name) override;
    bool WriteNumber(const char* key, const char* name, std::uint32_t value) override;
    bool WriteText(const char* key, const char* name, std::string_view text) override;
};

}  // namespace ostrel
