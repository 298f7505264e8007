#pragma once
// Obtaining a loader profile for a game version from the loader's own service: Fabric's metadata
// service gives the profile document itself; Forge and NeoForge publish installer jars in their
// Maven repositories, whose entry "version.json" is the profile. Nothing is written to disk.

#include <optional>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "net/http_client.hpp"

namespace hadrel {

// The paths of the loaders under their services' base addresses.
inline constexpr std::string_view kFabricLoaderPath = "/v2/versions/loader";
inline constexpr std::string_view kForgeMavenPath = "/net/minecraftforge/forge";
inline constexpr std::string_view kNeoForgeMavenPath = "/releases/net/neoforged/neoforge";

// A Forge or NeoForge installer jar, kept by the install: its processing steps run at the launch.
struct FetchedInstaller {
    std::string bytes;
    std::string maven_path;  // where it goes under the libraries folder, with forward slashes
    // Its "install_profile.json"; none when it has none (nothing to run then).
    std::optional<std::string> install_profile;
};

struct FetchedLoaderProfile {
    std::string text;     // the profile as obtained (a Fabric body with U+FFFD for bytes that are not UTF-8)
    std::string version;  // the loader version, as the install records it
    std::optional<FetchedInstaller> installer;  // Forge and NeoForge only
};

// Every failed request is "NETWORK_ERROR" with the client's text; a Fabric loader list that is not
// a JSON array is "error decoding response body".
Expected<FetchedLoaderProfile> fetch_fabric_profile(const net::HttpClient& client, std::string_view service,
                                                    std::string_view game_version);
Expected<FetchedLoaderProfile> fetch_forge_profile(const net::HttpClient& client, std::string_view service,
                                                   std::string_view game_version);
Expected<FetchedLoaderProfile> fetch_neoforge_profile(const net::HttpClient& client, std::string_view service,
                                                      std::string_view game_version);

// The top-level entry "version.json" of an installer jar, as UTF-8 text. "UNZIP_ERROR" for bytes
// that are no readable archive or lack the entry; "IO_ERROR" for content that is not UTF-8.
Expected<std::string> installer_profile_text(std::string_view installer);

// The entry "install_profile.json" as UTF-8 text; none when the installer has no such entry. The
// same failures as above.
Expected<std::optional<std::string>> installer_install_profile_text(std::string_view installer);

}  // namespace hadrel
