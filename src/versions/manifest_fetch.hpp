#pragma once
// The vendor's version manifest, fetched anew for each use (never cached or stored), and the
// lookup of one version in it.

#include <string>
#include <string_view>

#include "base/error.hpp"
#include "net/http_client.hpp"
#include "versions/manifest.hpp"

namespace hadrel {

inline constexpr std::string_view kVersionManifestPath = "/mc/game/version_manifest_v2.json";

// GET <game_meta_base>/mc/game/version_manifest_v2.json with the caller's client. Every failure is
// "NETWORK_ERROR" with the client's text; a body that is not a manifest is "error decoding
// response body", never a "PARSE_ERROR".
Expected<VersionManifest> fetch_version_manifest(const net::HttpClient& client, std::string_view game_meta_base);

// The first entry whose id has exactly these bytes; the whole manifest is searched.
const VersionSummary* find_version_summary(const VersionManifest& manifest, std::string_view id);

// "VERSION_NOT_FOUND": "Версия {id} отсутствует в манифесте Mojang".
LauncherError version_not_found_error(std::string_view id);

}  // namespace hadrel
