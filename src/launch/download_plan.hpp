#pragma once
// The files a version needs on this machine and where they go: the download list (client jar,
// libraries, natives archives, asset index), the class path and the natives archives to unpack.
// Paths from a record are used only when they stay inside their folder; a refused path adds
// nothing to any list.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "base/error.hpp"
#include "download/companion_sha1.hpp"
#include "download/downloader.hpp"
#include "host/platform.hpp"
#include "loaders/produced_library.hpp"
#include "versions/manifest.hpp"

namespace hadrel {

struct DownloadPlan {
    std::vector<DownloadItem> downloads;         // in order of adding; one item per target
    std::vector<std::string> classpath;          // entry texts, the client jar first
    std::vector<std::filesystem::path> natives;  // natives archives to unpack, in order
    // Items of `downloads` (by index) for library files whose record gives no SHA-1: their digest
    // must be fetched from the repository before they are downloaded.
    std::vector<UnverifiedLibrary> unverified;
    // Library files with an empty address, in order (also on the class path or among the natives).
    std::vector<ProducedLibrary> produced;
    // One log text per library file whose path was refused, naming the library and the path.
    std::vector<std::string> skipped;
};

// Appends the artifact's item for `target` unless an item for that target is listed already (the
// first listing decides). True when it was appended.
bool add_download_item(std::vector<DownloadItem>& downloads, std::unordered_set<std::string>& targets,
                       const DownloadArtifact& artifact, const std::filesystem::path& target);

// "{id}.jar" and "{assetIndex id}.json": none when the id would not make one plain file name.
std::optional<std::string> client_jar_name(const VersionDetails& details);
std::optional<std::string> asset_index_file_name(const AssetIndexRef& index);

// The files a record names: the saved record and the client jar in the version folder, the asset
// index in the indexes folder.
struct RecordFileNames {
    std::string record;       // "{id}.json"
    std::string client_jar;   // "{id}.jar"
    std::string asset_index;  // "{assetIndex id}.json"
};

// "PARSE_ERROR" when an id would make a name that reaches outside its folder: the record's id as
// check_version_name refuses it, the asset index's when it is no plain file name.
Expected<RecordFileNames> record_file_names(const VersionDetails& details);

// The libraries go by their rules on `platform`, each on the class path in record order. A library
// whose name ends in ":natives-{os}" is the platform's own natives jar: its file is also unpacked
// (other architectures' jars, ":natives-{os}-arm64" and the like, are not). The classifier of an
// old-style `natives` map names a file that is unpacked only.
DownloadPlan build_download_plan(const VersionDetails& details, const std::filesystem::path& version_dir,
                                 const std::filesystem::path& libraries_dir, const std::filesystem::path& indexes_dir,
                                 const host::TargetPlatform& platform);

}  // namespace hadrel
