#pragma once
// Serves the embedded page on the app's own scheme.

#include <string_view>
#include <webkit2/webkit2.h>

#include "shell/asset_table.hpp"

namespace hadrel::shell::gtk {

inline constexpr const char* kPageScheme = "app";
inline constexpr std::string_view kPageOrigin = "app://localhost";
inline constexpr const char* kStartUrl = "app://localhost/";

// Registers the scheme on the context, secure and CORS-enabled so that module scripts, lazy
// chunks and fetch() load. The table must outlive the context.
void register_page_scheme(WebKitWebContext* context, const AssetTable& assets);

}  // namespace hadrel::shell::gtk
