/*
 * Fetches a loader profile for a game version. For Fabric, the metadata service's loader list is
 * read, a loader version is chosen from it, and a second request returns the profile text. For
 * Forge and NeoForge, the Maven metadata gives a version for the game-version prefix. The
 * installer jar is then streamed into a uniquely named part file in the caller's scratch folder,
 * and its "version.json" and "install_profile.json" entries are read from that file. The jar
 * leaves this code as a TemporaryFile inside FetchedInstaller, so it is removed on any early
 * return unless the install later moves it with move_to.
 */
#include "loaders/loader_profile_fetch.hpp"

#include <optional>
#include <vector>

#include <fmt/format.h>

#include "host/archive.hpp"
#include "host/archive_file.hpp"
#include "host/file_io.hpp"
#include "host/unique_file.hpp"
#include "json/json.hpp"
#include "loaders/loader_versions.hpp"
#include "net/error_text.hpp"
#include "util/utf8.hpp"

namespace hadrel {
namespace {

// A Forge-like loader in a Maven repository.
struct MavenLoader {
    std::string_view path;          // under the service's base address
    std::string_view group_path;    // the Maven group and artifact as a path, without the repository
    std::string_view artifact;      // "forge": ".../forge-{version}-installer.jar"
    std::string_view display_name;  // for "{} не найден для Minecraft {}"
    // Traced at the version record: Forge (true) with prefix "1.20.1-" turns a chosen
    // "1.20.1-47.2.0" into "47.2.0", while NeoForge (false) records the chosen Maven version
    // unchanged.
    bool record_without_prefix;     // the recorded version drops the game-version prefix
};

constexpr MavenLoader kForge{kForgeMavenPath, "net/minecraftforge/forge", "forge", "Forge", true};
constexpr MavenLoader kNeoForge{kNeoForgeMavenPath, "net/neoforged/neoforge", "neoforge", "NeoForge", false};

// `limit` is passed to the client as the largest body it accepts, and a failed request becomes a
// launcher error through launcher_error_from_http.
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
    // Bytes that are not valid UTF-8 are replaced rather than refused, so a document with stray
    // bytes still reads as text.
    return lossy_utf8(*body);
}

// The body streamed into a new temporary file (at most `limit` bytes); the file goes when this
// does, unless `finish` handed it on.
class TemporaryFileSink final : public net::BodySink {
public:
    TemporaryFileSink(host::UniqueFile file, std::uint64_t limit) : file_(std::move(file)), limit_(limit) {}
    TemporaryFileSink(const TemporaryFileSink&) = delete;
    TemporaryFileSink& operator=(const TemporaryFileSink&) = delete;
    // Both closing and removal ignore their results. After finish succeeds, the writer is already
    // closed and handed_on_ keeps the file on disk for the TemporaryFile that now names it.
    ~TemporaryFileSink() {
        (void)file_.writer.close();
        if (!handed_on_) (void)host::remove_file(file_.path);
    }

    // The transfer can be refused before any body byte arrives: on an error status, or when the
    // declared Content-Length is already over the limit. The reason is kept in failure_ for
    // finish.
    bool on_head(const net::ResponseHead& head) override {
        if (net::is_error_status(head.status)) return refuse(launcher_error_from_http(net::status_error(head.status, head.url)));
        if (head.content_length && *head.content_length > limit_) return refuse(launcher_error_from_http(net::decode_error()));
        return true;
    }
    bool on_chunk(std::string_view bytes) override {
        // Bytes are counted across chunks, so a body without a Content-Length, or with a wrong
        // one, is still stopped. With a limit of 100, chunks of 60 and 50 bring the count to 110,
        // and the second chunk is refused before it is written.
        received_ += bytes.size();
        if (received_ > limit_) return refuse(launcher_error_from_http(net::decode_error()));
        if (auto written = file_.writer.write(bytes); !written) return refuse(std::move(written).error());
        return true;
    }

    // The whole body in the closed file, now the caller's, or why not.
    Expected<TemporaryFile> finish(const net::TransferEnd& end) {
        // A refusal recorded by on_head or on_chunk is reported in preference to the transfer's
        // own end state.
        if (failure_) return std::unexpected(*failure_);
        if (end.kind != net::TransferEnd::Kind::completed) return std::unexpected(launcher_error_from_http(end.error));
        // Kept for the launch, which checks it against nothing the service gave: synced here, and
        // moved durably into place.
        if (auto synced = file_.writer.sync(); !synced) return std::unexpected(synced.error());
        if (auto closed = file_.writer.close(); !closed) return std::unexpected(closed.error());
        // The file is handed on only after both sync and close succeed. Any earlier failure leaves
        // handed_on_ false, so the destructor removes the partial file.
        handed_on_ = true;
        return TemporaryFile(file_.path);
    }

private:
    // Returns false so that each on_* callback can record the reason and refuse in a single
    // expression.
    bool refuse(LauncherError why) {
        failure_ = std::move(why);
        return false;
    }

    host::UniqueFile file_;
    std::uint64_t limit_;
    std::uint64_t received_ = 0;
    std::optional<LauncherError> failure_;
    bool handed_on_ = false;
};

// A text entry of an installer (a zip), read into memory up to a limit; none when it lacks it.
Expected<std::optional<std::string>> installer_text_entry(const std::filesystem::path& installer,
                                                          std::string_view name) {
    // The archive is opened from the file, not from memory, so a large installer is never read
    // whole; only the named entry's content is loaded.
    auto reader = host::open_archive_file(installer, host::ArchiveKind::zip);
    if (!reader) return std::unexpected(reader.error());
    auto entry = host::read_archive_entry(*reader, name);
    if (!entry) return std::unexpected(launcher_error_from_zip(entry.error()));
    // A missing entry is not an error here. installer_profile_text refuses it, while a missing
    // install profile simply means no steps.
    if (!*entry) return std::optional<std::string>{};
    std::string& text = (*entry)->content;
    if (!is_valid_utf8(text))
        return std::unexpected(new_launcher_error(ErrorCode::io_error, "stream did not contain valid UTF-8"));
    return std::optional<std::string>(std::move(text));
}

Expected<FetchedLoaderProfile> fetch_maven_profile(const net::HttpClient& client, std::string_view service,
                                                   std::string_view game_version, const MavenLoader& loader,
                                                   std::string_view prefix, const std::filesystem::path& scratch_dir) {
    // For Forge, `base` is the service address followed by "/net/minecraftforge/forge";
    // maven-metadata.xml and each version's folder sit under it.
    const std::string base = fmt::format("{}{}", service, loader.path);
    auto metadata = get_text(client, fmt::format("{}/maven-metadata.xml", base));
    if (!metadata) return std::unexpected(metadata.error());
    // When the metadata gives no version for `prefix`, nothing is downloaded, and the result is
    // NO_LOADER naming the loader and the game version.
    const std::optional<std::string> chosen = find_maven_version(*metadata, prefix);
    if (!chosen)
        return std::unexpected(new_launcher_error(
            ErrorCode::no_loader, fmt::format("{} не найден для Minecraft {}", loader.display_name, game_version)));

    // For the chosen version "1.20.1-47.2.0" this is "forge-1.20.1-47.2.0-installer.jar", fetched
    // from base + "/1.20.1-47.2.0/".
    const std::string jar_name = fmt::format("{}-{}-installer.jar", loader.artifact, *chosen);
    // The part file gets a unique name beside scratch_dir/installer.jar, so two downloads into the
    // same folder don't share a file.
    auto file = host::create_unique_beside(scratch_dir / kInstallerDownloadName, host::kPartSuffix);
    if (!file) return std::unexpected(file.error());
    // The installer uses its own larger limit rather than the document limit. The sink lives in
    // this scope, so on any failure its destructor removes the part file.
    TemporaryFileSink sink(std::move(*file), net::kInstallerLimit);
    auto installer = sink.finish(client.get_stream(fmt::format("{}/{}/{}", base, *chosen, jar_name), sink));
    if (!installer) return std::unexpected(installer.error());
    // The loader profile is read first. An installer without "version.json" fails here, and the
    // downloaded jar is removed when `installer` goes out of scope.
    auto text = installer_profile_text(installer->path());
    if (!text) return std::unexpected(text.error());
    auto install_profile = installer_text_entry(installer->path(), "install_profile.json");
    if (!install_profile) return std::unexpected(install_profile.error());

    std::string version = *chosen;
    if (loader.record_without_prefix && version.starts_with(prefix)) version.erase(0, prefix.size());
    // The Maven path keeps the full chosen version even where the record drops the prefix, e.g.
    // "net/minecraftforge/forge/1.20.1-47.2.0/forge-1.20.1-47.2.0-installer.jar".
    FetchedInstaller kept{std::move(*installer), fmt::format("{}/{}/{}", loader.group_path, *chosen, jar_name),
                          std::move(*install_profile)};
    return FetchedLoaderProfile{std::move(*text), std::move(version), std::move(kept)};
}

}  // namespace

TemporaryFile::~TemporaryFile() {
    // An empty path means the file was moved away by move_to or this object was moved from;
    // nothing is removed then.
    if (!path_.empty()) (void)host::remove_file(path_);
}

Expected<void> TemporaryFile::move_to(const std::filesystem::path& target) {
    // On failure path_ is kept, so the destructor still removes the file from its old place.
    if (auto moved = host::move_durably(path_, target); !moved) return moved;
    path_.clear();
    return {};
}

Expected<FetchedLoaderProfile> fetch_fabric_profile(const net::HttpClient& client, std::string_view service,
                                                    std::string_view game_version) {
    // The loader list must decode as a JSON array. Choosing a version from it, and failing when
    // none fits, is left to choose_fabric_loader_version.
    auto entries = client.get_json(fmt::format("{}{}/{}", service, kFabricLoaderPath, game_version),
                                   &json::read_document<std::vector<json::Value>>);
    if (!entries) return std::unexpected(launcher_error_from_http(entries.error()));
    auto version = choose_fabric_loader_version(*entries);
    if (!version) return std::unexpected(version.error());
    auto text =
        get_text(client, fmt::format("{}{}/{}/{}/profile/json", service, kFabricLoaderPath, game_version, *version));
    if (!text) return std::unexpected(text.error());
    // Fabric has no installer, so nothing is kept for steps at the launch.
    return FetchedLoaderProfile{std::move(*text), std::move(*version), std::nullopt};
}

Expected<FetchedLoaderProfile> fetch_forge_profile(const net::HttpClient& client, std::string_view service,
                                                   std::string_view game_version, const std::filesystem::path& scratch_dir) {
    // Forge versions are looked up by the game version followed by a dash, e.g. "1.20.1-".
    return fetch_maven_profile(client, service, game_version, kForge, fmt::format("{}-", game_version), scratch_dir);
}

Expected<FetchedLoaderProfile> fetch_neoforge_profile(const net::HttpClient& client, std::string_view service,
                                                      std::string_view game_version,
                                                      const std::filesystem::path& scratch_dir) {
    // NeoForge's prefix comes from neoforge_version_prefix, not from the game version as it
    // stands.
    return fetch_maven_profile(client, service, game_version, kNeoForge, neoforge_version_prefix(game_version),
                               scratch_dir);
}

Expected<std::string> installer_profile_text(const std::filesystem::path& installer) {
    auto text = installer_text_entry(installer, "version.json");
    if (!text) return std::unexpected(text.error());
    // Unlike the install profile, a missing "version.json" is UNZIP_ERROR, because without it
    // there is no loader profile.
    if (!*text) return std::unexpected(new_launcher_error(ErrorCode::unzip_error, "specified file not found in archive"));
    return std::move(**text);
}

}  // namespace hadrel
