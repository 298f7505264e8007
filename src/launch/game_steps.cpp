#include "launch/game_steps.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/data_layout.hpp"
#include "app/log.hpp"
#include "download/companion_sha1.hpp"
#include "download/downloader.hpp"
#include "host/file_io.hpp"
#include "instances/optional_file.hpp"
#include "instances/version_name.hpp"
#include "launch/asset_list.hpp"
#include "launch/download_plan.hpp"
#include "launch/game_start.hpp"
#include "launch/launch_folders.hpp"
#include "launch/launch_java.hpp"
#include "launch/natives.hpp"
#include "loaders/install_profile.hpp"
#include "loaders/loader_steps.hpp"
#include "util/safe_path.hpp"
#include "versions/loader_overlay.hpp"
#include "versions/manifest_fetch.hpp"

namespace hadrel {
namespace {

// The record's `id` names the saved record and the client jar, its asset index `id` the index
// file: a name that would reach outside its folder refuses the record before anything is written.
Expected<void> check_record_file_names(const VersionDetails& details) {
    if (auto named = check_version_name(details.id); !named) return named;
    if (!is_plain_file_name(details.assetIndex.id))
        return std::unexpected(new_launcher_error(
            ErrorCode::parse_error, fmt::format("Недопустимый идентификатор индекса ассетов «{}»", details.assetIndex.id)));
    return {};
}

// "modloader.json" of the instance, when there is one that reads; a WARN line otherwise.
std::optional<LoaderProfile> read_instance_loader_profile(const AppHandle& app,
                                                          const std::filesystem::path& instance_folder) {
    auto text = read_optional_file(instance_folder / kLoaderProfileFileName);
    if (!text) {
        emit_game_log(app, LogLevel::warn, "modloader",
                      fmt::format("Не удалось открыть modloader.json: {}", text.error().message));
        return std::nullopt;
    }
    if (!*text) return std::nullopt;
    auto profile = read_loader_profile(**text);
    if (!profile) {
        emit_game_log(app, LogLevel::warn, "modloader",
                      fmt::format("Не удалось прочитать modloader.json: {}", profile.error().display()));
        return std::nullopt;
    }
    return std::move(*profile);
}

// The steps of the instance's loader installer, when its install kept them ("modloader-install.json");
// a record that cannot be read is a WARN line, and the launch goes on without the steps. The
// progress is back at the start phase afterwards.
Expected<void> run_instance_loader_steps(const LoaderStepsContext& context, const LoaderStepsGame& game) {
    const ProgressTracker& tracker = context.tracker;
    auto record = read_instance_install_record(game.instance);
    if (!record) {
        emit_game_log(context.app, LogLevel::warn, "modloader",
                      fmt::format("Не удалось прочитать {}: {}", kLoaderInstallFileName, record.error().message));
        return {};
    }
    if (!*record) return {};
    auto ran = run_loader_steps(context, **record, game);
    tracker.start_step(StartStep::java_ready);
    return ran;
}

}  // namespace

// The app data folder, the version's name checked (an edited "instance.json" must not lead the
// folders elsewhere), and the launch's folders made.
Expected<void> make_launch_folders(LaunchContext& launch) {
    auto layout = data_layout(launch.app);
    if (!layout) return std::unexpected(layout.error());
    if (auto named = check_version_name(launch.instance.version); !named) return named;
    launch.folders = launch_folders(*layout, launch.instance);
    return create_launch_folders(launch.folders);
}

// The version list, fetched on every launch, and the instance's version found in it.
Expected<void> fetch_version_list(LaunchContext& launch) {
    emit_game_log(launch.app, LogLevel::info, "network", "Загрузка манифеста версий Mojang…");
    auto manifest = fetch_version_manifest(launch.client, launch.state.endpoints.game_meta);
    if (!manifest) return std::unexpected(manifest.error());
    launch.tracker.add_loaded(1);

    const VersionSummary* summary = find_version_summary(*manifest, launch.instance.version);
    if (!summary) return std::unexpected(version_not_found_error(launch.instance.version));
    launch.record_url = summary->url;
    return {};
}

// The vendor's record, its file names checked before anything is written, saved as it came.
Expected<void> fetch_version_record(LaunchContext& launch) {
    auto details = launch.client.get_json(launch.record_url, &read_version_details);
    if (!details) return std::unexpected(launcher_error_from_http(details.error()));
    launch.tracker.add_loaded(1);
    launch.details = std::move(*details);
    if (auto named = check_record_file_names(launch.details); !named) return named;

    const auto file = launch.folders.version / (launch.details.id + ".json");
    if (auto saved = host::write_file_atomic(file, write_version_details(launch.details)); !saved) return saved;
    emit_game_log(launch.app, LogLevel::info, "manifest", fmt::format("Версия {} загружена", launch.details.id));
    return {};
}

// The instance's loader profile merged into the record. The record is then complete: the Java
// search learns the major it asks for.
Expected<void> merge_loader_profile(LaunchContext& launch) {
    if (auto profile = read_instance_loader_profile(launch.app, launch.folders.instance)) {
        apply_loader_overlay(launch.details, *profile);
        launch.loader_applied = true;
        emit_game_log(launch.app, LogLevel::info, "modloader", fmt::format("Оверлей загрузчика: {}", profile->id));
    }
    launch.java_search.require(required_java_major(launch.details));
    return {};
}

Expected<void> plan_game_downloads(LaunchContext& launch) {
    const LaunchFolders& folders = launch.folders;
    launch.plan =
        build_download_plan(launch.details, folders.version, folders.libraries, folders.indexes, launch.app.platform());
    for (const std::string& text : launch.plan.skipped) emit_game_log(launch.app, LogLevel::warn, "downloader", text);
    emit_game_log(launch.app, LogLevel::info, "downloader",
                  fmt::format("Загрузка {} файлов (клиент, библиотеки, ассеты)", launch.plan.downloads.size()));
    return {};
}

// The client, the libraries and the asset index; the digests of libraries whose record gives
// none come from their repository first.
Expected<void> download_game_files(LaunchContext& launch) {
    return download_verified(launch.plan.downloads, launch.plan.unverified, launch.app, launch.client,
                             launch.tracker);
}

Expected<void> unpack_game_natives(LaunchContext& launch) {
    if (auto extracted = extract_natives(launch.plan.natives, launch.folders.natives); !extracted) return extracted;
    emit_game_log(launch.app, LogLevel::info, "natives",
                  fmt::format("Распаковано нативных библиотек: {}", launch.plan.natives.size()));
    return {};
}

Expected<void> download_game_assets(LaunchContext& launch) {
    const LaunchFolders& folders = launch.folders;
    // The record's check made the index's file name plain.
    std::vector<std::string> skipped_assets;
    auto assets = read_asset_list(folders.indexes / (launch.details.assetIndex.id + ".json"), folders.objects,
                                  launch.state.endpoints.game_assets, &skipped_assets);
    if (!assets) return std::unexpected(assets.error());
    for (const std::string& text : skipped_assets) emit_game_log(launch.app, LogLevel::warn, "downloader", text);
    emit_game_log(launch.app, LogLevel::info, "downloader", fmt::format("Проверка {} ассетов", assets->size()));
    return download_files(std::move(*assets), launch.app, launch.client, launch.tracker, ProgressPhase::assets);
}

Expected<void> obtain_game_java(LaunchContext& launch) {
    auto java = obtain_launch_java(launch.app, launch.state, launch.tracker, launch.details, launch.java_search);
    if (!java) return std::unexpected(java.error());
    launch.java = std::move(*java);
    return {};
}

// The client steps of the loader's installer, when a loader profile was merged.
Expected<void> run_loader_install_steps(LaunchContext& launch) {
    if (!launch.loader_applied) return {};
    const LaunchFolders& folders = launch.folders;
    const auto client_jar = client_jar_name(launch.details);
    const LoaderStepsGame game{launch.plan.produced,
                               folders.data,
                               folders.game,
                               folders.libraries,
                               folders.instance,
                               folders.version / client_jar.value_or(""),
                               launch.details.id,
                               launch.java->executable};
    return run_instance_loader_steps({launch.app, launch.client, launch.tracker}, game);
}

Expected<void> check_loader_libraries(LaunchContext& launch) {
    return check_produced_libraries(launch.plan.produced);
}

Expected<void> start_prepared_game(LaunchContext& launch) {
    return start_game(launch);
}


std::vector<LaunchStep> game_launch_steps(const Instance& instance) {
    return {
        {.name = "make_launch_folders", .run = make_launch_folders},
        {.name = "fetch_version_list",
         .run = fetch_version_list,
         .progress = StepProgress{ProgressPhase::manifest, 1, "version_manifest_v2.json"}},
        {.name = "fetch_version_record",
         .run = fetch_version_record,
         .progress = StepProgress{ProgressPhase::manifest, 1, instance.version + ".json"}},
        {.name = "merge_loader_profile", .run = merge_loader_profile},
        {.name = "plan_game_downloads", .run = plan_game_downloads, .cancel = CancelPoint::checkpoint},
        {.name = "download_game_files", .run = download_game_files},  // the downloads enter the phase "download"
        {.name = "unpack_game_natives", .run = unpack_game_natives},
        {.name = "download_game_assets", .run = download_game_assets},  // the downloads enter the phase "assets"
        // Until the Java is chosen; then StartStep::java_ready.
        {.name = "obtain_game_java",
         .run = obtain_game_java,
         .progress = StepProgress::at(StartStep::finding_java),
         .cancel = CancelPoint::checkpoint},
        {.name = "run_loader_install_steps", .run = run_loader_install_steps},
        {.name = "check_loader_libraries", .run = check_loader_libraries},
        {.name = "start_prepared_game", .run = start_prepared_game},
    };
}

}  // namespace hadrel
