/*
 * Converts Settings between the "settings.json" file form and the compact wire form. Reading
 * unprotects a protected token, with an unreadable one becoming empty; writing protects a
 * non-empty token in a copy, so the caller's settings keep the plain token.
 */
#include "app/settings.hpp"

#include "host/data_protection.hpp"

namespace hadrel {

json::Result<Settings> deserialize_settings(std::string_view bytes, const host::DataProtection& protection) {
    auto settings = json::read_document<Settings>(bytes);
    if (settings && host::DataProtection::is_protected_text(settings->accessToken))
        settings->accessToken = protection.unprotect(settings->accessToken).value_or("");
    return settings;
}

Expected<std::string> settings_to_pretty_json(const Settings& settings, const host::DataProtection& protection) {
    Settings file_form = settings;
    // An empty token is written as it stands and never reaches protect.
    if (!file_form.accessToken.empty()) {
        auto sealed = protection.protect(file_form.accessToken);
        if (!sealed) return std::unexpected(sealed.error());
        file_form.accessToken = std::move(*sealed);
    }
    return json::write_pretty(file_form);
}

std::string settings_to_json_bytes(const Settings& settings) { return json::write_compact(settings); }

}  // namespace hadrel
