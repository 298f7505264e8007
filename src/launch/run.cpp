#include "launch/run.hpp"

#include <optional>
#include <string>
#include <string_view>
#include <system_error>
#include <unordered_set>
#include <vector>

#include <fmt/format.h>

#include "app/log.hpp"
#include "download/companion_sha1.hpp"
#include "download/downloader.hpp"
#include "host/file_io.hpp"
#include "instances/version_name.hpp"
#include "java/java_search_task.hpp"
#include "util/utf8.hpp"
#include "mods/install_profile.hpp"
#include "launch/asset_list.hpp"
#include "launch/download_plan.hpp"
#include "launch/game_start.hpp"
#include "launch/launch_folders.hpp"
#include "launch/launch_java.hpp"
#include "launch/loader_steps.hpp"
#include "launch/natives.hpp"
#include "net/http_client.hpp"
#include "util/safe_path.hpp"
#include "versions/manifest_fetch.hpp"

namespace hadrel {
namespace {

// What names one library whatever its version: "group:artifact", then the classifier and the
// extension when the name has them ("g:a:v:natives-linux@zip" → "g:a:natives-linux@zip"). "@jar"
// is the extension a name without one has, so it is left out ("g:a:v@jar" → "g:a"). A name of
// fewer than three parts stands for itself.
std::string library_key(std::string_view name) {
    const std::size_t first = name.find(':');
    const std::size_t second = first == std::string_view::npos ? first : name.find(':', first + 1);
    if (second == std::string_view::npos) return std::string(name);
    std::string key(name.substr(0, second));
    std::string_view rest = name.substr(second + 1);  // version, then classifier and extension
    const std::size_t at = rest.find('@');
    std::string_view extension = at == std::string_view::npos ? "" : rest.substr(at);
    if (extension == "@jar") extension = "";
    rest = rest.substr(0, at);
    if (const std::size_t colon = rest.find(':'); colon != std::string_view::npos)
        key.append(rest.substr(colon));
    key.append(extension);
    return key;
}

}  // namespace

void apply_loader_overlay(VersionDetails& details, const LoaderProfile& profile) {
    details.mainClass = profile.mainClass;

    std::unordered_set<std::string> loader_names;
    std::unordered_set<std::string> loader_keys;
    for (const Library& library : profile.libraries) {
        loader_names.insert(library.name);
        loader_keys.insert(library_key(library.name));
    }
    std::erase_if(details.libraries, [&](const Library& library) {
        return !loader_names.contains(library.name) && loader_keys.contains(library_key(library.name));
    });

    std::unordered_set<std::string> known;
    for (const Library& library : details.libraries) known.insert(library.name);
    for (const Library& library : profile.libraries)
        if (!known.contains(library.name)) details.libraries.push_back(library);

    if (profile.arguments) {
        if (details.arguments) {
            details.arguments->game.insert(details.arguments->game.end(), profile.arguments->game.begin(),
                                           profile.arguments->game.end());
            details.arguments->jvm.insert(details.arguments->jvm.end(), profile.arguments->jvm.begin(),
                                          profile.arguments->jvm.end());
        } else {
            details.arguments = profile.arguments;
        }
    }
    if (!details.minecraftArguments) details.minecraftArguments = profile.minecraftArguments;
}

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

Expected<VersionDetails> fetch_version_details(const AppHandle& app, const net::HttpClient& client,
                                               const ProgressTracker& tracker, const Instance& instance,
                                               std::string_view game_meta) {
    progress_start_phase(tracker, 1, "manifest");
    progress_set_file(tracker, "version_manifest_v2.json");
    emit_game_log(app, LogLevel::info, "network", "Загрузка манифеста версий Mojang…");
    auto manifest = fetch_version_manifest(client, game_meta);
    if (!manifest) return std::unexpected(manifest.error());
    tracker.loaded->fetch_add(1);

    const VersionSummary* summary = find_version_summary(*manifest, instance.version);
    if (!summary) return std::unexpected(version_not_found_error(instance.version));

    progress_start_phase(tracker, 1, "manifest");
    progress_set_file(tracker, instance.version + ".json");
    auto details = client.get_json(summary->url, &read_version_details);
    if (!details) return std::unexpected(launcher_error_from_http(details.error()));
    tracker.loaded->fetch_add(1);
    return std::move(*details);
}

// "modloader.json" of the instance, when there is one that reads; a WARN line otherwise.
std::optional<LoaderProfile> read_instance_loader_profile(const AppHandle& app,
                                                          const std::filesystem::path& instance_folder) {
    const auto file = instance_folder / kLoaderProfileFileName;
    std::error_code ec;
    if (!std::filesystem::exists(std::filesystem::symlink_status(file, ec))) return std::nullopt;
    auto text = host::read_file(file);
    if (text && !is_valid_utf8(*text))
        text = std::unexpected(new_launcher_error(ErrorCode::io_error, "stream did not contain valid UTF-8"));
    if (!text) {
        emit_game_log(app, LogLevel::warn, "modloader",
                      fmt::format("Не удалось открыть modloader.json: {}", text.error().message));
        return std::nullopt;
    }
    auto profile = read_loader_profile(*text);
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
Expected<void> run_instance_loader_steps(const AppHandle& app, const net::HttpClient& client,
                                         const ProgressTracker& tracker, std::span<const ProducedLibrary> produced,
                                         const LaunchFolders& folders, const std::filesystem::path& client_jar,
                                         const std::string& game_version, const std::filesystem::path& java) {
    auto record = read_instance_install_record(folders.instance);
    if (!record) {
        emit_game_log(app, LogLevel::warn, "modloader",
                      fmt::format("Не удалось прочитать {}: {}", kLoaderInstallFileName, record.error().message));
        return {};
    }
    if (!*record) return {};
    const LoaderStepsInput input{**record, produced, folders, client_jar, game_version, java};
    auto ran = run_loader_steps(app, client, tracker, input);
    progress_start_phase(tracker, 100, "start");
    progress_set_file(tracker, "java");
    tracker.loaded->fetch_add(98);
    return ran;
}

Expected<void> cancel_checkpoint(const ProgressTracker& tracker) {
    if (tracker.cancelled()) return std::unexpected(launch_cancelled_error());
    return {};
}

}  // namespace

Expected<void> prepare_and_launch(const AppHandle& app, AppState& state, const Settings& settings,
                                  const Instance& instance, const ProgressTracker& tracker,
                                  const GameStartedHook& game_started) {
    emit_game_log(app, LogLevel::system, "launcher", fmt::format("Подготовка профиля «{}»", instance.name));
    // The Java search probes beside the fetches and the file checks; its answer is taken where the
    // game is started. Leaving early stops it.
    JavaSearchTask java_search(settings);
    // The launch's cancel flag ends every request of the preparation, not only the downloads.
    const auto client = state.http.cancelled_by(tracker.cancel_requested);

    auto app_data = app.app_data_dir();
    if (!app_data) return std::unexpected(app_data.error());
    // The version names folders: an edited "instance.json" must not lead them elsewhere.
    if (auto named = check_version_name(instance.version); !named) return named;
    const LaunchFolders folders = launch_folders(*app_data, instance);
    if (auto made = create_launch_folders(folders); !made) return made;

    auto fetched = fetch_version_details(app, client, tracker, instance, state.endpoints.game_meta);
    if (!fetched) return std::unexpected(fetched.error());
    VersionDetails details = std::move(*fetched);
    if (auto named = check_record_file_names(details); !named) return named;

    if (auto saved = host::write_file_atomic(folders.version / (details.id + ".json"), write_version_details(details));
        !saved)
        return saved;
    emit_game_log(app, LogLevel::info, "manifest", fmt::format("Версия {} загружена", details.id));

    bool loader_applied = false;
    if (auto profile = read_instance_loader_profile(app, folders.instance)) {
        apply_loader_overlay(details, *profile);
        loader_applied = true;
        emit_game_log(app, LogLevel::info, "modloader", fmt::format("Оверлей загрузчика: {}", profile->id));
    }

    java_search.require(required_java_major(details));

    if (auto go_on = cancel_checkpoint(tracker); !go_on) return go_on;

    DownloadPlan plan =
        build_download_plan(details, folders.version, folders.libraries, folders.indexes, app.platform());
    for (const std::string& text : plan.skipped) emit_game_log(app, LogLevel::warn, "downloader", text);
    emit_game_log(app, LogLevel::info, "downloader",
                  fmt::format("Загрузка {} файлов (клиент, библиотеки, ассеты)", plan.downloads.size()));
    auto fetched_digests = fetch_companion_sha1(plan.downloads, plan.unverified, client, tracker);
    if (!fetched_digests) return std::unexpected(fetched_digests.error());
    if (auto downloaded = download_files(plan.downloads, app, client, tracker, "download"); !downloaded)
        return downloaded;
    keep_companion_sha1(plan.downloads, *fetched_digests);

    if (auto extracted = extract_natives(plan.natives, folders.natives); !extracted) return extracted;
    emit_game_log(app, LogLevel::info, "natives",
                  fmt::format("Распаковано нативных библиотек: {}", plan.natives.size()));

    // The check above makes the index's file name plain.
    std::vector<std::string> skipped_assets;
    auto assets = read_asset_list(folders.indexes / (details.assetIndex.id + ".json"), folders.objects,
                                  state.endpoints.game_assets, &skipped_assets);
    if (!assets) return std::unexpected(assets.error());
    for (const std::string& text : skipped_assets) emit_game_log(app, LogLevel::warn, "downloader", text);
    emit_game_log(app, LogLevel::info, "downloader", fmt::format("Проверка {} ассетов", assets->size()));
    if (auto downloaded = download_files(std::move(*assets), app, client, tracker, "assets"); !downloaded)
        return downloaded;

    if (auto go_on = cancel_checkpoint(tracker); !go_on) return go_on;

    auto java = obtain_launch_java(app, state, tracker, details, java_search);
    if (!java) return std::unexpected(java.error());
    if (loader_applied) {
        const auto client_jar = client_jar_name(details);
        if (auto ran = run_instance_loader_steps(app, client, tracker, plan.produced, folders,
                                                 folders.version / client_jar.value_or(""), details.id,
                                                 java->executable);
            !ran)
            return ran;
    }
    if (auto complete = check_produced_libraries(plan.produced); !complete) return complete;

    return start_game(app, state, settings, instance, details, plan.classpath, folders, *java,
                      *tracker.cancel_requested, game_started);
}

}  // namespace hadrel
