/*
 * Implements the settings interface on a map, so code that reads and writes settings can be tested
 * without a registry. Numbers and texts share one map under a (key, name) pair, and a write both
 * changes the map and adds the pair to the log.
 */
#pragma once

#include <map>
#include <string>
#include <utility>
#include <variant>
#include <vector>

#include "core/settings_store.h"

// Settings kept in memory, with a record of every write in order.
class MemoryStore : public ostrel::SettingsStore {
public:
    using Value = std::variant<std::uint32_t, std::string>;
    using Name = std::pair<std::string, std::string>;

    // An entry holding text counts as absent here, just like a missing one. Key and name must not
    // be null, since they become std::string, and their comparison is case-sensitive.
    std::optional<std::uint32_t> ReadNumber(const char* key, const char* name) override {
        const auto found = values.find({key, name});
        if (found == values.end() || !std::holds_alternative<std::uint32_t>(found->second)) return std::nullopt;
        return std::get<std::uint32_t>(found->second);
    }
    std::optional<std::string> ReadText(const char* key, const char* name) override {
        const auto found = values.find({key, name});
        if (found == values.end() || !std::holds_alternative<std::string>(found->second)) return std::nullopt;
        return std::get<std::string>(found->second);
    }
    bool WriteNumber(const char* key, const char* name, std::uint32_t value) override {
        writes.push_back({key, name});
        values[{key, name}] = value;
        return true;
    }
    // Replaces an earlier value even if it was a number, after which ReadNumber finds nothing. The
    // text is copied, so the caller's buffer may go away.
    bool WriteText(const char* key, const char* name, std::string_view text) override {
        writes.push_back({key, name});
        values[{key, name}] = std::string(text);
        return true;
    }

    // Filling this map directly sets up a starting state without leaving an entry in writes.
    std::map<Name, Value> values;
    std::vector<Name> writes;
};
