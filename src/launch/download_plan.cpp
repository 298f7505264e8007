#include "launch/download_plan.hpp"

#include <fmt/format.h>

#include "host/path_text.hpp"
#include "instances/version_name.hpp"
#include "launch/launch_rules.hpp"
#include "util/safe_path.hpp"
#include "versions/maven.hpp"

namespace hadrel {
namespace {

constexpr const char* kRecordExtension = ".json";
constexpr const char* kJarExtension = ".jar";

std::optional<std::string> plain_name(std::string name) {
    if (!is_plain_file_name(name)) return std::nullopt;
    return name;
}

// The classifier key of an old-style `natives` map: this system's entry with "${arch}" made
// "64"; else the "linux" entry as written.
std::optional<std::string> natives_classifier(const std::map<std::string, std::string>& natives,
                                              const host::TargetPlatform& platform) {
    if (const auto own = natives.find(std::string(platform.os_name)); own != natives.end()) {
        std::string key = own->second;
        for (std::size_t at = key.find("${arch}"); at != std::string::npos; at = key.find("${arch}", at + 2))
            key.replace(at, 7, "64");
        return key;
    }
    if (const auto fallback = natives.find("linux"); fallback != natives.end()) return fallback->second;
    return std::nullopt;
}

class PlanBuilder {
public:
    PlanBuilder(const std::filesystem::path& libraries_dir, const host::TargetPlatform& platform)
        : libraries_dir_(libraries_dir), platform_(platform) {}

    void add_client(const VersionDetails& details, const std::filesystem::path& version_dir) {
        const auto name = client_jar_name(details);
        if (!name) return;
        const std::filesystem::path target = version_dir / *name;
        // The vendor's client entry has no path, so the label is the jar's own name.
        if (add_download_item(plan_.downloads, targets_, details.downloads.client, target))
            plan_.downloads.back().name = *name;
        plan_.classpath.push_back(path_text(target));
    }

    void add_library(const Library& library) {
        if (library.rules && !rules_allow(*library.rules, platform_)) return;
        const bool own_natives = library.name.ends_with(":natives-" + std::string(platform_.os_name));

        const DownloadArtifact* listed =
            library.downloads && library.downloads->artifact ? &*library.downloads->artifact : nullptr;
        const std::optional<DownloadArtifact> from_maven = listed ? std::nullopt : library_from_maven(library);
        const DownloadArtifact* artifact = listed ? listed : (from_maven ? &*from_maven : nullptr);
        if (artifact) {
            // The platform's own natives jar is unpacked for the game's library path and stays on
            // the class path as well: newer records point the library path at a subfolder nothing
            // unpacks into, and the game extracts its libraries from the jars on the class path.
            if (const auto target = add_library_file(library, *artifact)) {
                if (own_natives) plan_.natives.push_back(*target);
                plan_.classpath.push_back(path_text(*target));
            }
        }
        add_old_style_natives(library);
    }

    void add_asset_index(const AssetIndexRef& index, const std::filesystem::path& indexes_dir) {
        const auto name = asset_index_file_name(index);
        if (!name) return;
        plan_.downloads.push_back(DownloadItem{index.url, indexes_dir / *name, index.sha1, *name, index.size});
    }

    DownloadPlan take() { return std::move(plan_); }

private:
    // The target of a library file, listed once; none when its path would leave the folder.
    std::optional<std::filesystem::path> add_library_file(const Library& library, const DownloadArtifact& artifact) {
        auto target = join_safe_relative(libraries_dir_, artifact.path);
        if (!target) {
            plan_.skipped.push_back(
                fmt::format("Библиотека {} пропущена: недопустимый путь «{}»", library.name, artifact.path));
            return std::nullopt;
        }
        if (artifact.url.empty()) {
            if (targets_.insert(path_text(*target)).second)
                plan_.produced.push_back(ProducedLibrary{library.name, artifact.path, *target, artifact.sha1});
            return target;
        }
        if (add_download_item(plan_.downloads, targets_, artifact, *target) && artifact.sha1.empty())
            plan_.unverified.push_back(UnverifiedLibrary{plan_.downloads.size() - 1, library.name});
        return target;
    }

    void add_old_style_natives(const Library& library) {
        if (!library.natives || library.natives->empty()) return;
        const auto key = natives_classifier(*library.natives, platform_);
        if (!key || !library.downloads || !library.downloads->classifiers) return;
        const auto& classifiers = *library.downloads->classifiers;
        const auto found = classifiers.find(*key);
        if (found == classifiers.end()) return;
        if (const auto target = add_library_file(library, found->second)) plan_.natives.push_back(*target);
    }

    const std::filesystem::path& libraries_dir_;
    const host::TargetPlatform& platform_;
    DownloadPlan plan_;
    std::unordered_set<std::string> targets_;
};

}  // namespace

bool add_download_item(std::vector<DownloadItem>& downloads, std::unordered_set<std::string>& targets,
                       const DownloadArtifact& artifact, const std::filesystem::path& target) {
    if (!targets.insert(path_text(target)).second) return false;
    downloads.push_back(DownloadItem{artifact.url, target, artifact.sha1, artifact.path, artifact.size});
    return true;
}

std::optional<std::string> client_jar_name(const VersionDetails& details) {
    return plain_name(details.id + kJarExtension);
}

std::optional<std::string> asset_index_file_name(const AssetIndexRef& index) {
    return plain_name(index.id + kRecordExtension);
}

Expected<RecordFileNames> record_file_names(const VersionDetails& details) {
    if (auto named = check_version_name(details.id); !named) return std::unexpected(named.error());
    if (!is_plain_file_name(details.assetIndex.id))
        return std::unexpected(new_launcher_error(
            ErrorCode::parse_error, fmt::format("Недопустимый идентификатор индекса ассетов «{}»", details.assetIndex.id)));
    // A plain name stays plain with an extension after it.
    return RecordFileNames{details.id + kRecordExtension, details.id + kJarExtension,
                           details.assetIndex.id + kRecordExtension};
}

DownloadPlan build_download_plan(const VersionDetails& details, const std::filesystem::path& version_dir,
                                 const std::filesystem::path& libraries_dir, const std::filesystem::path& indexes_dir,
                                 const host::TargetPlatform& platform) {
    PlanBuilder builder(libraries_dir, platform);
    builder.add_client(details, version_dir);
    for (const Library& library : details.libraries) builder.add_library(library);
    builder.add_asset_index(details.assetIndex, indexes_dir);
    return builder.take();
}

}  // namespace hadrel
