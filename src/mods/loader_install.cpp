#include "mods/loader_install.hpp"

#include <fmt/format.h>

#include "core/log.hpp"
#include "instances/instance_record.hpp"
#include "mods/loader_profile_fetch.hpp"
#include "mods/replace_together.hpp"
#include "net/http_client.hpp"
#include "versions/loader_profile.hpp"

namespace hadrel {
namespace {

// An installer passes through a temporary file in the instance's folder.
Expected<FetchedLoaderProfile> fetch_profile(const net::HttpClient& client, const host::ServiceEndpoints& endpoints,
                                             std::string_view game_version, std::string_view loader,
                                             const std::filesystem::path& instance_folder) {
    if (loader == "fabric") return fetch_fabric_profile(client, endpoints.fabric_meta, game_version);
    if (loader == "forge") return fetch_forge_profile(client, endpoints.forge_maven, game_version, instance_folder);
    if (loader == "neoforge")
        return fetch_neoforge_profile(client, endpoints.neoforge_maven, game_version, instance_folder);
    return std::unexpected(
        new_launcher_error(ErrorCode::unknown_loader, fmt::format("Неизвестный загрузчик {}", loader)));
}

}  // namespace

Expected<LoaderInstallInfo> install_loader(const AppHandle& app, const host::ServiceEndpoints& endpoints,
                                           std::chrono::milliseconds stall_limit, KeyedLocks& folder_locks,
                                           const std::filesystem::path& instance_folder, const Instance& instance,
                                           std::string_view loader) {
    const auto client = net::HttpClient::with_connect_timeout(net::kConnectTimeout).with_stall_limit(stall_limit);
    emit_game_log(app, LogLevel::info, "modloader",
                  fmt::format("Установка {} для Minecraft {}…", loader, instance.version));

    auto fetched = fetch_profile(client, endpoints, instance.version, loader, instance_folder);
    if (!fetched) return std::unexpected(fetched.error());
    auto profile = read_loader_profile(fetched->text);
    if (!profile) return std::unexpected(launcher_error_from_json(profile.error()));

    // The lock is taken only now, never over the download, so a stalled service holds up no other
    // command of this instance. The record is read again under it: only `loader` changes.
    const auto held = folder_locks.lock(instance_folder);
    auto record = read_instance_record(instance_folder);
    if (!record) return std::unexpected(record.error());
    record->loader = std::string(loader);
    LoaderInstallInfo info{std::string(loader), std::move(fetched->version), profile->id};
    // "instance.json" last: until it names the loader, the instance is the old one throughout.
    if (auto written = replace_together(
            {{instance_folder / kLoaderInfoFileName, serialize_loader_install_info(info, json::Layout::pretty)},
             {instance_folder / kLoaderProfileFileName, std::move(fetched->text)},
             {instance_folder / kInstanceFileName, instance_to_pretty_json(*record)}});
        !written)
        return std::unexpected(written.error());

    emit_game_log(app, LogLevel::info, "modloader",
                  fmt::format("Установлен {} {} ({})", info.loader, info.version, info.profileId));
    return info;
}

}  // namespace hadrel
