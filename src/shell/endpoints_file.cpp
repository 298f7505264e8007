#include "shell/endpoints_file.hpp"

#include <algorithm>
#include <array>
#include <utility>

#include <fmt/format.h>

#include "host/file_io.hpp"
#include "host/path_text.hpp"
#include "json/json.hpp"

namespace hadrel::shell {

using host::ServiceEndpoints;

Expected<ServiceEndpoints> read_endpoints_file(const std::string& path) {
    auto bytes = host::read_file(host::path_from_utf8(path));
    if (!bytes)
        return std::unexpected(new_launcher_error(ErrorCode::io_error,
                                                  fmt::format("cannot read endpoints file {}: {}", path, bytes.error().message)));
    auto value = json::parse_value(*bytes);
    const auto bad = [&](const std::string& why) {
        return std::unexpected(new_launcher_error(ErrorCode::parse_error, fmt::format("endpoints file {}: {}", path, why)));
    };
    if (!value) return bad(value.error().display());
    const json::Object* members = value->as_object();
    if (!members) return bad("expected a JSON object");
    ServiceEndpoints e;
    const std::array<std::pair<std::string_view, std::string ServiceEndpoints::*>, 8> keys = {{
        {"gameMeta", &ServiceEndpoints::game_meta},
        {"gameAssets", &ServiceEndpoints::game_assets},
        {"jdk", &ServiceEndpoints::jdk},
        {"vcRedist", &ServiceEndpoints::vc_redist},
        {"fabricMeta", &ServiceEndpoints::fabric_meta},
        {"forgeMaven", &ServiceEndpoints::forge_maven},
        {"neoforgeMaven", &ServiceEndpoints::neoforge_maven},
        {"modrinthApi", &ServiceEndpoints::modrinth_api},
    }};
    for (const auto& [key, v] : *members) {
        auto slot = std::find_if(keys.begin(), keys.end(), [&](const auto& k) { return k.first == key; });
        if (slot == keys.end()) return bad(fmt::format("unknown key `{}`", key));
        const std::string* text = v.as_string();
        if (!text) return bad(fmt::format("`{}` must be a text", key));
        std::string base = *text;
        while (!base.empty() && base.back() == '/') base.pop_back();
        e.*(slot->second) = std::move(base);
    }
    return e;
}

}  // namespace hadrel::shell
