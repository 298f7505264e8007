#pragma once
// The install of one Modrinth project into an instance's mods folder: the project's version list,
// the choice of a version and a file, and the file's download through "<name>.part" with its
// SHA-1 checked before it is moved into place.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "base/keyed_locks.hpp"
#include "mods/modrinth_records.hpp"
#include "mods/mods_folder.hpp"
#include "net/http_client.hpp"
#include "net/query_string.hpp"

namespace hadrel {

struct ModInstallRequest {
    std::string instanceId;
    std::string projectId;
    std::string gameVersion;
    std::string loader;
};

// "loaders" and "game_versions", each a compact JSON list of the one text.
net::QueryPairs version_query_pairs(std::string_view game_version, std::string_view loader);

// The first version listing both the loader and the game version (exact bytes) that has a primary
// file, else the first listing both whatever its files; nullptr when none does.
const ModVersion* choose_mod_version(const std::vector<ModVersion>& versions, std::string_view game_version,
                                     std::string_view loader);

// The first primary file, else the first file; nullptr for a version without files.
const ModFile* choose_mod_file(const ModVersion& version);

// Leaves a target whose bytes already have the file's SHA-1 as it is; otherwise downloads the
// file into "<target>.part", hashing each piece as it is written, reads the closed file back and
// moves it over the target only when both digests match ("SHA1_MISMATCH" removes the temporary
// file). The caller holds the target's lock.
Expected<void> fetch_mod_file(const net::HttpClient& client, const ModFile& file, const std::filesystem::path& target);

// Mod installs into the instances' mods folders: two installs of one file would share its
// temporary file and race on the target, so each holds the target's lock from its check to its
// move. The program's one lives in AppState.
class ModInstalls {
public:
    // The whole install: version list from <api_base>/project/<id>/version, choice, download, one
    // "modrinth" log line. Answers the reduced file name and the size the service gave.
    Expected<InstalledMod> install(const AppHandle& app, const net::HttpClient& client, std::string_view api_base,
                                   const ModInstallRequest& request);

private:
    KeyedLocks file_locks_;
};

}  // namespace hadrel
