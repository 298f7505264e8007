#include "loaders/loader_install.hpp"

#include <vector>

#include <fmt/format.h>

#include "app/log.hpp"
#include "host/file_io.hpp"
#include "host/sha1.hpp"
#include "loaders/install_profile.hpp"
#include "loaders/loader_profile_fetch.hpp"
#include "loaders/loader_steps_mark.hpp"
#include "net/http_client.hpp"
#include "util/safe_path.hpp"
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

// Puts the installer jar at its Maven path under the libraries folder and gives the record the
// launch reads; none for a loader without installer steps. The profile is checked before the jar
// is written.
Expected<std::optional<LoaderInstallRecord>> keep_installer(const std::filesystem::path& libraries_dir,
                                                            std::optional<FetchedInstaller>& installer) {
    if (!installer || !installer->install_profile) return std::nullopt;
    auto profile = read_install_profile(*installer->install_profile);
    if (!profile) return std::unexpected(launcher_error_from_json(profile.error()));
    const auto target = join_safe_relative(libraries_dir, installer->maven_path);
    if (!target)
        return std::unexpected(new_launcher_error(
            ErrorCode::path_error, fmt::format("Недопустимый путь установщика «{}»", installer->maven_path)));
    auto digest = file_sha1_hex(installer->file.path());
    if (!digest) return std::unexpected(digest.error());
    if (auto made = host::create_dirs(target->parent_path()); !made) return std::unexpected(made.error());
    if (auto moved = installer->file.move_to(*target); !moved) return std::unexpected(moved.error());
    return LoaderInstallRecord{installer->maven_path, std::move(*digest), std::move(*profile)};
}

// The profile was fetched for the version the record named before the download; the record now
// names another.
LauncherError version_changed_error(const Instance& fetched_for, const Instance& now) {
    return new_launcher_error(ErrorCode::no_loader,
                              fmt::format("Версия Minecraft профиля {} изменилась во время установки ({} → {}): "
                                          "загрузчик не установлен, установите его заново",
                                          now.name, fetched_for.version, now.version));
}

}  // namespace

Expected<LoaderInstallInfo> install_loader(const LoaderInstallContext& context,
                                           const std::filesystem::path& instance_folder, const Instance& instance,
                                           std::string_view loader) {
    const auto& [app, endpoints, client, instances, libraries_dir] = context;
    emit_game_log(app, LogLevel::info, "modloader",
                  fmt::format("Установка {} для Minecraft {}…", loader, instance.version));

    auto fetched = fetch_profile(client, endpoints, instance.version, loader, instance_folder);
    if (!fetched) return std::unexpected(fetched.error());
    auto profile = read_loader_profile(fetched->text);
    if (!profile) return std::unexpected(launcher_error_from_json(profile.error()));
    auto install_record = keep_installer(libraries_dir, fetched->installer);
    if (!install_record) return std::unexpected(install_record.error());

    LoaderInstallInfo info{std::string(loader), std::move(fetched->version), profile->id};
    // The lock is taken only now, never over the download, so a stalled service holds up no other
    // command of this instance. The record is read again under it: only `loader` changes, and only
    // while the game version is the one the profile was fetched for. "instance.json" goes last, so
    // the record names the loader only once its files are all in place. A launch does not go by
    // the record: it merges "modloader.json" whenever that file is there, so one that reads it
    // while these files are replaced runs with the new profile before the record names the loader
    // (or, when a later write fails and the files are put back, with the one that is then put
    // back). The install record goes with a loader that has no installer steps, and the mark of the
    // steps that ran for an earlier install goes in every case.
    std::vector<host::FileReplacement> files;
    files.push_back({instance_folder / kLoaderInfoFileName, serialize_loader_install_info(info, json::Layout::pretty)});
    files.push_back({instance_folder / kLoaderProfileFileName, std::move(fetched->text)});
    if (*install_record)
        files.push_back({instance_folder / kLoaderInstallFileName, write_loader_install_record(**install_record)});
    else
        files.push_back({instance_folder / kLoaderInstallFileName, "", true});
    files.push_back({instance_folder / kLoaderStepsMarkFileName, "", true});
    auto written = instances.update_with_files(
        instance_folder,
        [&](Instance& record) -> Expected<void> {
            if (record.version != instance.version) return std::unexpected(version_changed_error(instance, record));
            record.loader = std::string(loader);
            return {};
        },
        std::move(files));
    if (!written) return std::unexpected(written.error());

    emit_game_log(app, LogLevel::info, "modloader",
                  fmt::format("Установлен {} {} ({})", info.loader, info.version, info.profileId));
    return info;
}

}  // namespace hadrel
