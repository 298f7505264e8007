#include "mods/loader_profile_fetch.hpp"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "host/archive.hpp"
#include "json/json.hpp"
#include "json/utf8.hpp"
#include "mods/loader_versions.hpp"

namespace hadrel {
namespace {

// A Forge-like loader in a Maven repository.
struct MavenLoader {
    std::string_view path;          // under the service's base address
    std::string_view group_path;    // the Maven group and artifact as a path, without the repository
    std::string_view artifact;      // "forge": ".../forge-{version}-installer.jar"
    std::string_view display_name;  // for "{} не найден для Minecraft {}"
    bool record_without_prefix;     // the recorded version drops the game-version prefix
};

constexpr MavenLoader kForge{kForgeMavenPath, "net/minecraftforge/forge", "forge", "Forge", true};
constexpr MavenLoader kNeoForge{kNeoForgeMavenPath, "net/neoforged/neoforge", "neoforge", "NeoForge", false};

Expected<std::string> get_bytes(const net::HttpClient& client, const std::string& url,
                                std::size_t limit) {
    auto body = client.get_bytes(url, limit);
    if (!body) return std::unexpected(launcher_error_from_http(body.error()));
    return std::move(*body);
}

// A text document (the Maven version list, a loader profile), of at most the document limit.
Expected<std::string> get_text(const net::HttpClient& client, const std::string& url) {
    auto body = get_bytes(client, url, net::kDocumentLimit);
    if (!body) return body;
    return json::lossy_utf8(*body);
}

// An installer is a zip; a text entry of it is read into memory, up to a limit.
Expected<std::optional<std::string>> installer_text_entry(std::string_view installer, std::string_view name) {
    auto entry = host::read_archive_entry(installer, name, host::ArchiveKind::zip);
    if (!entry) return std::unexpected(launcher_error_from_zip(entry.error()));
    if (!*entry) return std::optional<std::string>{};
    std::string& text = (*entry)->content;
    if (!json::is_valid_utf8(text))
        return std::unexpected(new_launcher_error(ErrorCode::io_error, "stream did not contain valid UTF-8"));
    return std::optional<std::string>(std::move(text));
}

Expected<FetchedLoaderProfile> fetch_maven_profile(const net::HttpClient& client, std::string_view service,
                                                   std::string_view game_version, const MavenLoader& loader,
                                                   std::string_view prefix) {
    const std::string base = fmt::format("{}{}", service, loader.path);
    auto metadata = get_text(client, fmt::format("{}/maven-metadata.xml", base));
    if (!metadata) return std::unexpected(metadata.error());
    const std::optional<std::string> chosen = find_maven_version(*metadata, prefix);
    if (!chosen)
        return std::unexpected(new_launcher_error(
            ErrorCode::no_loader, fmt::format("{} не найден для Minecraft {}", loader.display_name, game_version)));

    const std::string jar_name = fmt::format("{}-{}-installer.jar", loader.artifact, *chosen);
    auto installer = get_bytes(client, fmt::format("{}/{}/{}", base, *chosen, jar_name), net::kInstallerLimit);
    if (!installer) return std::unexpected(installer.error());
    auto text = installer_profile_text(*installer);
    if (!text) return std::unexpected(text.error());
    auto install_profile = installer_install_profile_text(*installer);
    if (!install_profile) return std::unexpected(install_profile.error());

    std::string version = *chosen;
    if (loader.record_without_prefix && version.starts_with(prefix)) version.erase(0, prefix.size());
    FetchedInstaller kept{std::move(*installer), fmt::format("{}/{}/{}", loader.group_path, *chosen, jar_name),
                          std::move(*install_profile)};
    return FetchedLoaderProfile{std::move(*text), std::move(version), std::move(kept)};
}

}  // namespace

Expected<FetchedLoaderProfile> fetch_fabric_profile(const net::HttpClient& client, std::string_view service,
                                                    std::string_view game_version) {
    auto entries = client.get_json(fmt::format("{}{}/{}", service, kFabricLoaderPath, game_version),
                                   &json::read_document<std::vector<json::Value>>);
    if (!entries) return std::unexpected(launcher_error_from_http(entries.error()));
    auto version = choose_fabric_loader_version(*entries);
    if (!version) return std::unexpected(version.error());
    auto text =
        get_text(client, fmt::format("{}{}/{}/{}/profile/json", service, kFabricLoaderPath, game_version, *version));
    if (!text) return std::unexpected(text.error());
    return FetchedLoaderProfile{std::move(*text), std::move(*version), std::nullopt};
}

Expected<FetchedLoaderProfile> fetch_forge_profile(const net::HttpClient& client, std::string_view service,
                                                   std::string_view game_version) {
    return fetch_maven_profile(client, service, game_version, kForge, fmt::format("{}-", game_version));
}

Expected<FetchedLoaderProfile> fetch_neoforge_profile(const net::HttpClient& client, std::string_view service,
                                                      std::string_view game_version) {
    return fetch_maven_profile(client, service, game_version, kNeoForge, neoforge_version_prefix(game_version));
}

Expected<std::optional<std::string>> installer_install_profile_text(std::string_view installer) {
    return installer_text_entry(installer, "install_profile.json");
}

Expected<std::string> installer_profile_text(std::string_view installer) {
    auto text = installer_text_entry(installer, "version.json");
    if (!text) return std::unexpected(text.error());
    if (!*text) return std::unexpected(new_launcher_error(ErrorCode::unzip_error, "specified file not found in archive"));
    return std::move(**text);
}

}  // namespace hadrel
