/*
 * Fetches the version manifest from a caller-given base, finds one version by exact id, and builds
 * the error for an id that is absent.
 */
#include "versions/manifest_fetch.hpp"

#include <fmt/format.h>

namespace hadrel {

Expected<VersionManifest> fetch_version_manifest(const net::HttpClient& client, std::string_view game_meta_base) {
    auto manifest = client.get_json(fmt::format("{}{}", game_meta_base, kVersionManifestPath), &read_version_manifest);
    // The HTTP failure becomes a launcher error here, so callers only ever see LauncherError.
    if (!manifest) return std::unexpected(launcher_error_from_http(manifest.error()));
    return std::move(*manifest);
}

const VersionSummary* find_version_summary(const VersionManifest& manifest, std::string_view id) {
    for (const VersionSummary& v : manifest.versions)
        if (v.id == id) return &v;
    return nullptr;
}

LauncherError version_not_found_error(std::string_view id) {
    return new_launcher_error(ErrorCode::version_not_found, fmt::format("Версия {} отсутствует в манифесте Mojang", id));
}

}  // namespace hadrel
