#pragma once
// Whether a URL belongs to the page's own origin (scheme, host and port exactly).

#include <optional>
#include <string_view>

namespace hadrel::shell {

// origin is written without a trailing slash: "app://localhost". "app://localhost.evil/",
// "app://localhost:8080/" and "app://localhost@evil/" are other origins.
bool uri_has_origin(std::string_view uri, std::string_view origin);

// The path of a URL of that origin without its query and fragment ("/" when it names none);
// nothing for a URL of any other origin.
std::optional<std::string_view> page_path(std::string_view uri, std::string_view origin);

}  // namespace hadrel::shell
