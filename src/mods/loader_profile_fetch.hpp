#pragma once
// Obtaining a loader profile for a game version from the loader's own service: Fabric's metadata
// service gives the profile document itself; Forge and NeoForge publish installer jars in their
// Maven repositories, whose entry "version.json" is the profile. An installer is streamed into a
// temporary file in a folder of the caller's and read from there (never held whole in memory);
// the file is removed once read.

#include <filesystem>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "host/archive.hpp"
#include "net/http_client.hpp"

namespace hadrel {

// The paths of the loaders under their services' base addresses.
inline constexpr std::string_view kFabricLoaderPath = "/v2/versions/loader";
inline constexpr std::string_view kForgeMavenPath = "/net/minecraftforge/forge";
inline constexpr std::string_view kNeoForgeMavenPath = "/releases/net/neoforged/neoforge";

struct FetchedLoaderProfile {
    std::string text;     // the profile as obtained (a Fabric body with U+FFFD for bytes that are not UTF-8)
    std::string version;  // the loader version, as the install records it
};

// Every failed request is "NETWORK_ERROR" with the client's text; a Fabric loader list that is not
// a JSON array is "error decoding response body".
Expected<FetchedLoaderProfile> fetch_fabric_profile(const net::HttpClient& client, std::string_view service,
                                                    std::string_view game_version);
Expected<FetchedLoaderProfile> fetch_forge_profile(const net::HttpClient& client, std::string_view service,
                                                   std::string_view game_version, const std::filesystem::path& scratch_dir);
Expected<FetchedLoaderProfile> fetch_neoforge_profile(const net::HttpClient& client, std::string_view service,
                                                      std::string_view game_version,
                                                      const std::filesystem::path& scratch_dir);

// The top-level entry "version.json" of an installer jar, as UTF-8 text. "UNZIP_ERROR" for bytes
// that are no readable archive or lack the entry; "IO_ERROR" for content that is not UTF-8.
Expected<std::string> installer_profile_text(host::ArchiveReader& installer);

}  // namespace hadrel
