/*
 * Runs the client-side processor steps of an install profile at launch. LoaderSteps reads the kept
 * installer and checks it against the recorded SHA-1. It then resolves the profile's data values,
 * unpacking data files into a work folder, plans every client step's outputs inside the data
 * folder, and puts the libraries in place. After that it runs each step as a Java process and
 * checks the step's outputs. Files written under the libraries folder are found by comparing size
 * and change time before and after; together with the outputs and the libraries used, they go into
 * a mark tied to the installer SHA-1, and run_loader_steps does nothing while that mark is
 * present.
 */
#include "loaders/loader_steps.hpp"

#include <algorithm>
#include <map>
#include <optional>
#include <set>
#include <system_error>
#include <vector>

#include <fmt/format.h>

#include "app/data_layout.hpp"
#include "app/log.hpp"
#include "host/archive.hpp"
#include "host/file_io.hpp"
#include "host/path_text.hpp"
#include "host/sha1.hpp"
#include "instances/instance_store.hpp"
#include "java/java_command.hpp"
#include "loaders/installer_archive.hpp"
#include "loaders/installer_values.hpp"
#include "loaders/loader_step_files.hpp"
#include "loaders/loader_step_libraries.hpp"
#include "loaders/loader_steps_mark.hpp"
#include "loaders/processor_run.hpp"
#include "util/safe_path.hpp"

namespace hadrel {
namespace {

namespace fs = std::filesystem;

// Removes the folder (and what is in it) when it goes out of scope.
class WorkFolder {
public:
    // The folder is cleared on creation too, so leftovers from an interrupted run never reach the
    // steps.
    explicit WorkFolder(fs::path path) : path_(std::move(path)) { clear(); }
    ~WorkFolder() { clear(); }
    WorkFolder(const WorkFolder&) = delete;
    WorkFolder& operator=(const WorkFolder&) = delete;
    const fs::path& path() const { return path_; }

private:
    void clear() {
        std::error_code ec;
        // Errors are ignored; a folder that is not there is simply nothing to clear.
        fs::remove_all(path_, ec);
    }
    fs::path path_;
};

// Each regular file under the folder with its size and time of change, to tell which files the
// steps wrote.
using FileStamps = std::map<std::string, std::pair<std::uintmax_t, fs::file_time_type>>;

FileStamps stamp_files(const fs::path& folder) {
    FileStamps stamps;
    std::error_code ec;
    // A walk error ends the walk; a permission-denied folder is skipped.
    for (auto it = fs::recursive_directory_iterator(folder, fs::directory_options::skip_permission_denied, ec);
         !ec && it != fs::recursive_directory_iterator(); it.increment(ec)) {
        std::error_code entry_ec;
        if (!it->is_regular_file(entry_ec)) continue;
        const auto size = it->file_size(entry_ec);
        const auto time = it->last_write_time(entry_ec);
        // A file whose size or time cannot be read is left out, so if it reads fine afterwards it
        // counts as changed. Keys are path texts, the same form that written_ holds.
        if (!entry_ec) stamps[path_text(it->path())] = {size, time};
    }
    return stamps;
}

// A client step with its outputs (file, SHA-1).
struct PlannedStep {
    const InstallProcessor* step;
    std::vector<std::pair<fs::path, std::string>> outputs;
};

class LoaderSteps {
public:
    LoaderSteps(const LoaderStepsContext& context, const LoaderInstallRecord& record, const LoaderStepsGame& game)
        : app_(context.app), tracker_(context.tracker), context_(context), record_(record), game_(game),
          work_(loader_steps_work_folder(game.instance)) {}

    Expected<void> run() {
        if (auto read = read_installer(); !read) return read;
        auto names = installer_entry_names(installer_.bytes);
        if (!names) return std::unexpected(names.error());
        installer_.entries = std::move(*names);
        // Values are resolved before outputs are planned, because step_outputs resolves file names
        // and SHA-1s through values_.
        if (auto resolved = resolve_values(); !resolved) return resolved;
        // Every step's outputs are known, and inside the data folder, before any is removed or run.
        std::vector<PlannedStep> steps;
        for (const InstallProcessor& step : record_.profile.processors) {
            // Steps that don't run on the client are left out of both running and the mark.
            if (!runs_on_client(step)) continue;
            auto outputs = step_outputs(step);
            if (!outputs) return std::unexpected(outputs.error());
            steps.push_back({&step, std::move(*outputs)});
        }

        // What the libraries folder held before: the files put there from here on (libraries
        // unpacked or downloaded for the steps, the steps' own files) go into the mark.
        const FileStamps before = stamp_files(game_.libraries);
        // The libraries go in place before any step runs, since step_command needs each step's jar
        // and classpath on disk.
        auto used = ensure_installer_libraries(context_, record_, game_, installer_);
        if (!used) return std::unexpected(used.error());
        written_ = std::move(*used);
        // Steps run in profile order and the first failure stops the run. No mark is written then,
        // so the next launch tries again, skipping steps whose outputs are in place.
        for (std::size_t i = 0; i < steps.size(); ++i)
            if (auto ran = run_step(steps[i], i, steps.size()); !ran) return ran;
        return write_mark(before);
    }

private:
    Expected<void> read_installer() {
        const auto path = join_safe_relative(game_.libraries, record_.installer);
        if (!path)
            return std::unexpected(new_launcher_error(
                ErrorCode::path_error, fmt::format("Недопустимый путь установщика «{}»", record_.installer)));
        installer_path_ = *path;
        auto bytes = host::read_file(installer_path_);
        // A missing file and a wrong SHA-1 give the same NO_FILE error: the install has to be done
        // again.
        if (bytes && sha1_equal(bytes_sha1_hex(*bytes), record_.installerSha1)) {
            installer_.bytes = std::move(*bytes);
            return {};
        }
        return std::unexpected(incomplete_install(fmt::format("Установщик {} отсутствует или повреждён", record_.installer)));
    }

    // The client values of `data` and the built-in ones; data files are unpacked into the work
    // folder.
    Expected<void> resolve_values() {
        std::map<std::string, fs::path> extract;
        // Client values take four forms. "[descriptor]" becomes a library path, "'text'" becomes
        // the text without quotes, "/entry" becomes an installer entry unpacked into the work
        // folder, and anything else is kept as written.
        for (const auto& [key, entry] : record_.profile.data) {
            if (!entry.client) continue;
            const std::string& raw = *entry.client;
            // The size check matters for a lone "'", which matches at both ends; with it, that
            // value falls through to the raw case.
            if (raw.size() >= 2 && raw.front() == '[' && raw.back() == ']') {
                auto path = installer_library_path(std::string_view(raw).substr(1, raw.size() - 2), game_.libraries);
                if (!path) return std::unexpected(path.error());
                values_[key] = path_text(*path);
            } else if (raw.size() >= 2 && raw.front() == '\'' && raw.back() == '\'') {
                values_[key] = raw.substr(1, raw.size() - 2);
            } else if (raw.starts_with('/')) {
                const std::string name = raw.substr(1);
                const auto target = join_safe_relative(work_.path(), name);
                // An entry the installer lacks, or a name that would leave the work folder, both
                // mean the install is incomplete.
                if (!target || !installer_.entries.contains(name))
                    return std::unexpected(incomplete_install(fmt::format("Файл {} установщика отсутствует", raw)));
                extract.emplace(name, *target);
                values_[key] = path_text(*target);
            } else {
                values_[key] = raw;
            }
        }
        // The built-in values are set after the data values, so they replace a data key of the
        // same name.
        values_["SIDE"] = "client";
        values_["MINECRAFT_JAR"] = path_text(game_.client_jar);
        values_["MINECRAFT_VERSION"] = game_.game_version;
        values_["ROOT"] = path_text(game_.game_folder);
        values_["INSTALLER"] = path_text(installer_path_);
        values_["LIBRARY_DIR"] = path_text(game_.libraries);
        // The work folder is made even when there is nothing to unpack, since it is also the
        // steps' working folder.
        if (auto made = host::create_dirs(work_.path()); !made) return made;
        return extract_installer_entries(installer_.bytes, extract);
    }

    // The step's outputs as files with their SHA-1. The launcher removes an output that is not in
    // place, so one that names a file outside the data folder (any file of the user's, or a path
    // relative to wherever the launcher runs) is refused: "PATH_ERROR".
    Expected<std::vector<std::pair<fs::path, std::string>>> step_outputs(const InstallProcessor& step) const {
        std::vector<std::pair<fs::path, std::string>> outputs;
        for (const auto& [file, sha1] : step.outputs) {
            auto path = resolve_installer_argument(file, game_.libraries, values_);
            if (!path) return std::unexpected(path.error());
            // The output must lie below the data folder, and its remainder must rejoin safely;
            // either failing is PATH_ERROR. This check matters because run_step removes outputs
            // that are not in place.
            const auto below = relative_below(path_text(game_.data_folder), *path);
            const auto inside = below ? join_safe_relative(game_.data_folder, *below) : std::nullopt;
            if (!inside)
                return std::unexpected(new_launcher_error(
                    ErrorCode::path_error,
                    fmt::format("Шаг установщика {}: файл «{}» вне папки данных лаунчера", step.jar, *path)));
            // The expected SHA-1 is itself an argument and is resolved the same way, so it may
            // refer to a value.
            auto digest = resolve_installer_argument(sha1, game_.libraries, values_);
            if (!digest) return std::unexpected(digest.error());
            outputs.emplace_back(*inside, std::move(*digest));
        }
        return outputs;
    }

    Expected<host::ProcessSpec> step_command(const InstallProcessor& step) const {
        auto jar = installer_library_path(step.jar, game_.libraries);
        if (!jar) return std::unexpected(jar.error());
        // The step jar is read whole to find its manifest. An unreadable manifest and one without
        // Main-Class both end in the same PARSE_ERROR.
        auto jar_bytes = host::read_file(*jar);
        if (!jar_bytes) return std::unexpected(incomplete_install(fmt::format("Библиотека {} отсутствует", step.jar)));
        auto manifest = host::read_archive_entry(*jar_bytes, "META-INF/MANIFEST.MF", host::ArchiveKind::zip);
        std::optional<std::string> main_class;
        if (manifest && *manifest) main_class = manifest_main_class((*manifest)->content);
        if (!main_class)
            return std::unexpected(new_launcher_error(
                ErrorCode::parse_error, fmt::format("Шаг установщика {}: в манифесте нет Main-Class", step.jar)));

        // The step jar comes first on the classpath. Later duplicates are dropped and the first
        // order is kept.
        std::vector<std::string> classpath{path_text(*jar)};
        for (const std::string& descriptor : step.classpath) {
            auto path = installer_library_path(descriptor, game_.libraries);
            if (!path) return std::unexpected(path.error());
            if (std::ranges::find(classpath, path_text(*path)) == classpath.end()) classpath.push_back(path_text(*path));
        }
        std::vector<std::string> args;
        for (const std::string& arg : step.args) {
            auto resolved = resolve_installer_argument(arg, game_.libraries, values_);
            if (!resolved) return std::unexpected(resolved.error());
            args.push_back(std::move(*resolved));
        }
        // The process runs in the work folder, where the "/entry" data files were unpacked.
        return build_java_command(game_.java, {}, *main_class, std::move(args),
                                  join_classpath(classpath, app_.platform()), work_.path());
    }

    Expected<void> run_step(const PlannedStep& planned, std::size_t index, std::size_t count) {
        const InstallProcessor& step = *planned.step;
        const auto& outputs = planned.outputs;
        // The progress phase restarts for each step, with `index` steps already counted out of
        // `count`.
        tracker_.start_phase(count, ProgressPhase::modloader);
        tracker_.add_loaded(index);
        tracker_.set_file(step.jar);
        tracker_.emit(app_, 0);
        // Cancellation is checked only here, before the step starts.
        if (tracker_.cancelled()) return std::unexpected(launch_cancelled_error());

        // Outputs are added to written_ even when the step is skipped, so the mark always lists
        // them.
        for (const auto& [file, sha1] : outputs) written_.insert(path_text(file));
        // A step with no outputs always runs, since nothing can show that it already did.
        if (!outputs.empty() && std::ranges::all_of(outputs, [](const auto& o) { return file_in_place(o.first, o.second); })) {
            emit_game_log(app_, LogLevel::info, "modloader",
                          fmt::format("Шаг установщика {} из {}: {} — результаты на месте", index + 1, count, step.jar));
            return {};
        }
        // Outputs that are not in place are removed before the run, so a stale file the step fails
        // to rewrite cannot pass the check afterwards.
        for (const auto& [file, sha1] : outputs)
            if (!file_in_place(file, sha1)) remove_quietly(file);

        auto command = step_command(step);
        if (!command) return std::unexpected(command.error());
        emit_game_log(app_, LogLevel::info, "modloader",
                      fmt::format("Шаг установщика {} из {}: {}", index + 1, count, step.jar));
        // On any failure every output is removed, so the next launch reruns this step instead of
        // trusting half its results.
        const auto drop_outputs = [&] {
            for (const auto& output : outputs) remove_quietly(output.first);
        };
        auto outcome = run_processor(app_, std::move(*command), tracker_);
        if (!outcome) {
            drop_outputs();
            return std::unexpected(outcome.error());
        }
        if (outcome->exit_code != 0) {
            drop_outputs();
            std::string text = fmt::format("Шаг установщика {} завершился с кодом {}", step.jar, outcome->exit_code);
            // The process's last lines are appended to the error so the step's own message reaches
            // the user.
            if (!outcome->last_lines.empty()) text += fmt::format(":\n{}", fmt::join(outcome->last_lines, "\n"));
            return std::unexpected(new_launcher_error(ErrorCode::spawn_error, text));
        }
        // Each output must exist after the run and match its expected SHA-1. An empty expected
        // value goes to sha1_equal as is.
        for (const auto& [file, sha1] : outputs) {
            auto digest = file_sha1_hex(file);
            if (!digest) {
                drop_outputs();
                return std::unexpected(new_launcher_error(
                    ErrorCode::no_file, fmt::format("Шаг установщика {} не создал {}", step.jar, path_text(file))));
            }
            if (!sha1_equal(*digest, sha1)) {
                drop_outputs();
                return std::unexpected(new_launcher_error(
                    ErrorCode::sha1_mismatch, fmt::format("Шаг установщика {}: {}: ожидался SHA-1 {}, получен {}",
                                                          step.jar, path_text(file), sha1, *digest)));
            }
        }
        return {};
    }

    // The mark: the libraries the steps use, the installer's libraries of the loader profile, every
    // output named, and every file under the libraries folder changed since the start.
    Expected<void> write_mark(const FileStamps& before) {
        const FileStamps after = stamp_files(game_.libraries);
        for (const auto& [file, stamp] : after) {
            const auto old = before.find(file);
            // A file that is new, or whose size or change time differs from before, counts as
            // written by this run.
            if (old == before.end() || old->second != stamp) written_.insert(file);
        }
        LoaderStepsMark mark{record_.installerSha1, {}};
        for (const std::string& file : written_) {
            // A file that can no longer be hashed, for example one removed since, is left out of
            // the mark.
            auto digest = file_sha1_hex(host::path_from_utf8(file));
            if (digest) mark.files.emplace(file, std::move(*digest));
        }
        // The mark is written last, only after every step has succeeded.
        if (auto saved = write_loader_steps_mark(game_.instance, mark); !saved) return saved;
        emit_game_log(app_, LogLevel::info, "modloader", "Шаги установщика загрузчика выполнены");
        return {};
    }

    const AppHandle& app_;
    ProgressTracker& tracker_;
    const LoaderStepsContext& context_;
    const LoaderInstallRecord& record_;
    const LoaderStepsGame& game_;
    WorkFolder work_;
    fs::path installer_path_;
    InstallerJar installer_;
    InstallerValues values_;
    std::set<std::string> written_;  // path texts
};

}  // namespace

Expected<void> run_loader_steps(const LoaderStepsContext& context, const LoaderInstallRecord& record,
                                const LoaderStepsGame& game) {
    // A mark for this installer's SHA-1 means the steps already ran for it, so nothing is checked
    // again.
    if (loader_steps_marked(game.instance, record.installerSha1)) return {};
    // A profile with neither steps nor libraries has nothing to place or run.
    if (record.profile.processors.empty() && record.profile.libraries.empty()) return {};
    return LoaderSteps(context, record, game).run();
}

Expected<void> check_produced_libraries(std::span<const ProducedLibrary> produced) {
    // The first produced library that is missing or has a wrong SHA-1 stops the check with
    // NO_FILE, naming the library and its relative path.
    for (const ProducedLibrary& library : produced)
        if (!file_in_place(library.path, library.sha1))
            return std::unexpected(incomplete_install(fmt::format("Библиотека {} ({}) отсутствует или повреждена",
                                                                  library.name, library.relative)));
    return {};
}

}  // namespace hadrel
