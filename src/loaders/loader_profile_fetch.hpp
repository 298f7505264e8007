#pragma once
// Obtaining a loader profile for a game version from the loader's own service: Fabric's metadata
// service gives the profile document itself; Forge and NeoForge publish installer jars in their
// Maven repositories, whose entry "version.json" is the profile. An installer is streamed into a
// temporary file in a folder of the caller's and read from there (never held whole in memory); the
// install keeps it, for the installer's steps that run at the launch.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "base/error.hpp"
#include "host/archive.hpp"
#include "net/http_client.hpp"

namespace hadrel {

// The paths of the loaders under their services' base addresses.
inline constexpr std::string_view kFabricLoaderPath = "/v2/versions/loader";
inline constexpr std::string_view kForgeMavenPath = "/net/minecraftforge/forge";
inline constexpr std::string_view kNeoForgeMavenPath = "/releases/net/neoforged/neoforge";
// An installer downloads into the caller's folder as this name followed by "." and 16 hex digits
// and ".part".
inline constexpr std::string_view kInstallerDownloadName = "installer.jar";

// A file that is removed when this goes, unless it was moved away first.
class TemporaryFile {
public:
    explicit TemporaryFile(std::filesystem::path path) : path_(std::move(path)) {}
    TemporaryFile(TemporaryFile&& other) noexcept : path_(std::exchange(other.path_, {})) {}
    TemporaryFile& operator=(TemporaryFile&&) = delete;
    TemporaryFile(const TemporaryFile&) = delete;
    TemporaryFile& operator=(const TemporaryFile&) = delete;
    ~TemporaryFile();

    const std::filesystem::path& path() const { return path_; }
    // Moves the file durably over `target` (in the same file system); from then on it is not
    // removed.
    Expected<void> move_to(const std::filesystem::path& target);

private:
    std::filesystem::path path_;
};

// A Forge or NeoForge installer jar, kept by the install: its processing steps run at the launch.
struct FetchedInstaller {
    TemporaryFile file;      // the downloaded jar, beside the instance until the install moves it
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
                                                   std::string_view game_version, const std::filesystem::path& scratch_dir);
Expected<FetchedLoaderProfile> fetch_neoforge_profile(const net::HttpClient& client, std::string_view service,
                                                      std::string_view game_version,
                                                      const std::filesystem::path& scratch_dir);

// The top-level entry "version.json" of an installer jar file, as UTF-8 text. "UNZIP_ERROR" for a
// file that is no readable archive or lacks the entry; "IO_ERROR" for content that is not UTF-8.
Expected<std::string> installer_profile_text(const std::filesystem::path& installer);

}  // namespace hadrel
