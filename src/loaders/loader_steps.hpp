#pragma once
// The client steps of a Forge or NeoForge installer, run by the launch once the game's files are in
// place: the install profile's libraries present and verified, the data values resolved, each
// client step run on the launch's Java with its outputs checked, and the mark that they all ran.
// Then the check that every library the loader profile lists without an address is in place.

#include <filesystem>
#include <span>
#include <string>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "download/progress.hpp"
#include "loaders/install_profile.hpp"
#include "loaders/produced_library.hpp"
#include "net/http_client.hpp"

namespace hadrel {

// What the steps report to and fetch through: the game log, the client of their downloads, and
// the launch's progress with its stop token.
struct LoaderStepsContext {
    const AppHandle& app;
    const net::HttpClient& client;
    ProgressTracker& tracker;
};

// The game the steps install into.
struct LoaderStepsGame {
    std::span<const ProducedLibrary> produced;  // the loader profile's libraries without an address
    std::filesystem::path data_folder;          // the app data folder: every output named lies in it
    std::filesystem::path game_folder;          // ROOT
    std::filesystem::path libraries;            // LIBRARY_DIR
    std::filesystem::path instance;             // the instance's folder: the mark and the steps' work folder
    std::filesystem::path client_jar;           // MINECRAFT_JAR
    std::string game_version;                   // MINECRAFT_VERSION
    std::filesystem::path java;                 // the launch's Java
};

// Does nothing when the instance's mark says the steps ran for this installer and their files
// are unchanged. Otherwise: the installer jar must be in place with its recorded SHA-1, else
// "NO_FILE" (the install is incomplete); install-profile libraries missing or damaged come from
// the installer's "maven/" entries, else from their address (verified, as the launch's downloads
// are); the steps run in order, a step whose named outputs are all in place with their SHA-1
// skipped; a step that fails or leaves an output missing or with another SHA-1 ends it with its
// outputs deleted. An output that does not lie inside the data folder ("PATH_ERROR" naming it)
// ends it before any step runs or any output is deleted. The mark is written only after the last
// step succeeded.
Expected<void> run_loader_steps(const LoaderStepsContext& context, const LoaderInstallRecord& record,
                                const LoaderStepsGame& game);

// Each library without an address must be there (with its SHA-1 when the profile gives one), else
// "NO_FILE" naming it: the loader's install is incomplete.
Expected<void> check_produced_libraries(std::span<const ProducedLibrary> produced);

}  // namespace hadrel
