#pragma once
// Whether a URL belongs to the page's own origin (scheme, host and port exactly).

#include <string_view>

namespace hadrel::shell {

// origin is written without a trailing slash: "app://localhost". "app://localhost.evil/",
// "app://localhost:8080/" and "app://localhost@evil/" are other origins.
bool uri_has_origin(std::string_view uri, std::string_view origin);

}  // namespace hadrel::shell
