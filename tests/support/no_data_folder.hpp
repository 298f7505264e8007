#pragma once
// Leaves the user's data folder unknown for a while (no XDG_DATA_HOME, no HOME), so the app data
// directory cannot be resolved. Both variables are put back afterwards.

#include <cstdlib>
#include <optional>
#include <string>

#include "support/env_var.hpp"

namespace hadrel::testing {

class NoDataFolder {
public:
    NoDataFolder() : data_(get("XDG_DATA_HOME")), home_(get("HOME")) {
        unset_env_var("XDG_DATA_HOME");
        unset_env_var("HOME");
    }
    NoDataFolder(const NoDataFolder&) = delete;
    NoDataFolder& operator=(const NoDataFolder&) = delete;
    ~NoDataFolder() {
        put("XDG_DATA_HOME", data_);
        put("HOME", home_);
    }

private:
    static std::optional<std::string> get(const char* name) {
        const char* v = std::getenv(name);
        return v ? std::optional<std::string>(v) : std::nullopt;
    }
    static void put(const char* name, const std::optional<std::string>& value) {
        if (value) set_env_var(name, *value);
    }
    std::optional<std::string> data_;
    std::optional<std::string> home_;
};

}  // namespace hadrel::testing
