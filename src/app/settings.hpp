#pragma once
// The user's launcher configuration and its two JSON forms: the wire form the page sees (plain
// token) and the file form of "settings.json" (token protected for the current user).

#include <cstdint>
#include <string>
#include <tuple>

#include "base/error.hpp"
#include "json/json.hpp"

namespace hadrel {

namespace host {
class DataProtection;
}

struct Settings {
    std::uint32_t memoryMb = 4096;
    std::string javaPath;
    bool javaAuto = true;
    std::uint32_t windowWidth = 1280;
    std::uint32_t windowHeight = 720;
    std::string jvmArgs = "-XX:+UseG1GC -Dsun.rmi.dgc.client.gcInterval=3600000";
    std::string accessToken;

    static constexpr std::string_view json_name = "Settings";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("memoryMb", &Settings::memoryMb),       field("javaPath", &Settings::javaPath),
                          field("javaAuto", &Settings::javaAuto),       field("windowWidth", &Settings::windowWidth),
                          field("windowHeight", &Settings::windowHeight), field("jvmArgs", &Settings::jvmArgs),
                          field("accessToken", &Settings::accessToken)};
    }
    friend bool operator==(const Settings&, const Settings&) = default;
};

// The file form: all seven keys required; a protected token is unprotected (an unreadable one reads
// as empty), any other token is an older file's plain text and is taken unchanged.
json::Result<Settings> deserialize_settings(std::string_view bytes, const host::DataProtection& protection);
// The file form, pretty; a non-empty token protected. Fails only when protection fails.
Expected<std::string> settings_to_pretty_json(const Settings& settings, const host::DataProtection& protection);
// The wire form, compact.
std::string settings_to_json_bytes(const Settings& settings);

}  // namespace hadrel
