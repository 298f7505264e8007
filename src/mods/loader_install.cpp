#include "mods/loader_install.hpp"

#include <fmt/format.h>

#include "core/log.hpp"
#include "host/file_io.hpp"
#include "mods/loader_profile_fetch.hpp"
#include "net/http_client.hpp"
#include "versions/loader_profile.hpp"

namespace hadrel {
namespace {

Expected<FetchedLoaderProfile> fetch_profile(const net::HttpClient& client, const host::ServiceEndpoints& endpoints,
                                             std::string_view game_version, std::string_view loader) {
    if (loader == "fabric") return fetch_fabric_profile(client, endpoints.fabric_meta, game_version);
    if (loader == "forge") return fetch_forge_profile(client, endpoints.forge_maven, game_version);
    if (loader == "neoforge") return fetch_neoforge_profile(client, endpoints.neoforge_maven, game_version);
    return std::unexpected(
        new_launcher_error(ErrorCode::unknown_loader, fmt::format("Неизвестный загрузчик {}", loader)));
}

}  // namespace

Expected<LoaderInstallInfo> install_loader(const AppHandle& app, const host::ServiceEndpoints& endpoints,
                                           std::chrono::milliseconds stall_limit,
                                           const std::filesystem::path& instance_folder, Instance& instance,
                                           std::string_view loader) {
    const auto client = net::HttpClient::with_connect_timeout(net::kConnectTimeout).with_stall_limit(stall_limit);
    emit_game_log(app, LogLevel::info, "modloader",
                  fmt::format("Установка {} для Minecraft {}…", loader, instance.version));

    auto fetched = fetch_profile(client, endpoints, instance.version, loader);
    if (!fetched) return std::unexpected(fetched.error());
    auto profile = read_loader_profile(fetched->text);
    if (!profile) return std::unexpected(launcher_error_from_json(profile.error()));

    if (auto written = host::write_file_atomic(instance_folder / kLoaderProfileFileName, fetched->text); !written)
        return std::unexpected(written.error());
    instance.loader = std::string(loader);
    if (auto written = write_instance_file(instance_folder, instance); !written) return std::unexpected(written.error());
    LoaderInstallInfo info{std::string(loader), std::move(fetched->version), profile->id};
    if (auto written = host::write_file_atomic(instance_folder / kLoaderInfoFileName,
                                               serialize_loader_install_info(info, json::Layout::pretty));
        !written)
        return std::unexpected(written.error());

    emit_game_log(app, LogLevel::info, "modloader",
                  fmt::format("Установлен {} {} ({})", info.loader, info.version, info.profileId));
    return info;
}

}  // namespace hadrel
