/*
 * Walks the install profile's libraries, then the produced libraries the installer carries, and
 * sorts each file that is not yet in place into one of two batches: entries to copy out of the
 * installer's "maven/" folder, or downloads. Extraction runs first and its SHA-1s are checked;
 * only then do the downloads run through download_verified. The returned set names every target
 * looked at, whether or not it was already in place, so the steps' mark can list it.
 */
#include "loaders/loader_step_libraries.hpp"

#include <map>
#include <optional>
#include <unordered_set>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "app/log.hpp"
#include "download/companion_sha1.hpp"
#include "host/path_text.hpp"
#include "host/sha1.hpp"
#include "instances/instance_store.hpp"
#include "loaders/installer_archive.hpp"
#include "loaders/loader_step_files.hpp"
#include "util/safe_path.hpp"
#include "versions/maven.hpp"

namespace hadrel {

Expected<std::set<std::string>> ensure_installer_libraries(const LoaderStepsContext& context,
                                                           const LoaderInstallRecord& record,
                                                           const LoaderStepsGame& game, const InstallerJar& installer) {
    std::set<std::string> used;
    std::map<std::string, std::filesystem::path> extract;
    std::vector<std::pair<std::string, std::string>> extracted_sha1;  // target text, SHA-1
    std::vector<DownloadItem> downloads;
    std::vector<UnverifiedLibrary> unverified;
    // targets holds the same path texts as used, but its insert result is what lets a second
    // library with the same target path be skipped.
    std::unordered_set<std::string> targets;

    for (const Library& library : record.profile.libraries) {
        const DownloadArtifact* listed =
            library.downloads && library.downloads->artifact ? &*library.downloads->artifact : nullptr;
        // A listed artifact is preferred. Otherwise library_from_maven may give one, and failing
        // that the Maven name alone gives a path with no address or SHA-1, so the file can only
        // come from the installer or be in place already.
        std::optional<DownloadArtifact> artifact = listed ? std::optional(*listed) : library_from_maven(library);
        if (!artifact) {
            auto path = maven_path(library.name);
            // A library whose name gives no Maven path is skipped without an error.
            if (!path) continue;
            artifact = DownloadArtifact{*path, "", "", 0};
        }
        const auto target = join_safe_relative(game.libraries, artifact->path);
        // join_safe_relative refuses a path that would leave the libraries folder, and that fails
        // the whole call as PATH_ERROR.
        if (!target)
            return std::unexpected(new_launcher_error(
                ErrorCode::path_error,
                fmt::format("Библиотека {}: недопустимый путь «{}»", library.name, artifact->path)));
        used.insert(path_text(*target));
        // A duplicate target is handled once. A file already in place, with a matching SHA-1 or
        // merely present when none is given, needs nothing.
        if (!targets.insert(path_text(*target)).second || file_in_place(*target, artifact->sha1)) continue;
        const std::string entry = "maven/" + artifact->path;
        // The installer's copy is preferred over the address, so a library the installer embeds is
        // never downloaded.
        if (installer.entries.contains(entry)) {
            extract.emplace(entry, *target);
            extracted_sha1.emplace_back(path_text(*target), artifact->sha1);
        } else if (!artifact->url.empty()) {
            downloads.push_back(DownloadItem{artifact->url, *target, artifact->sha1, artifact->path, artifact->size});
            // A download without a SHA-1 is noted by its index in `downloads`, so
            // download_verified can treat it separately.
            if (artifact->sha1.empty()) unverified.push_back(UnverifiedLibrary{downloads.size() - 1, library.name});
        } else {
            return std::unexpected(incomplete_install(fmt::format("Библиотека {} отсутствует", library.name)));
        }
    }
    for (const ProducedLibrary& library : game.produced) {
        const std::string entry = "maven/" + library.relative;
        // Produced libraries are only ever taken from the installer; one it does not carry is not
        // looked at and is not added to `used`.
        if (!installer.entries.contains(entry)) continue;
        used.insert(path_text(library.path));
        if (!targets.insert(path_text(library.path)).second || file_in_place(library.path, library.sha1)) continue;
        extract.emplace(entry, library.path);
        extracted_sha1.emplace_back(path_text(library.path), library.sha1);
    }

    // All extractions happen in one pass over the installer bytes, before any of them is checked.
    if (auto written = extract_installer_entries(installer.bytes, extract); !written)
        return std::unexpected(written.error());
    for (const auto& [target, sha1] : extracted_sha1) {
        if (sha1.empty()) continue;
        auto digest = file_sha1_hex(host::path_from_utf8(target));
        // An extracted file with the wrong SHA-1 is removed before failing, so the next run finds
        // it missing rather than wrong. Files checked before it are kept.
        if (!digest || !sha1_equal(*digest, sha1)) {
            remove_quietly(host::path_from_utf8(target));
            return std::unexpected(new_launcher_error(
                ErrorCode::sha1_mismatch, fmt::format("{}: SHA-1 {} в установщике, ожидался {}", target,
                                                      digest.value_or(""), sha1)));
        }
    }
    // With nothing to download, no log line is written and no download starts.
    if (downloads.empty()) return used;
    emit_game_log(context.app, LogLevel::info, "modloader",
                  fmt::format("Загрузка библиотек установщика: {}", downloads.size()));
    if (auto done = download_verified(downloads, unverified, context.app, context.client, context.tracker); !done)
        return std::unexpected(done.error());
    return used;
}

}  // namespace hadrel
