#pragma once
// Gives an instance a mod loader: the loader profile for the instance's game version becomes its
// "modloader.json", its "instance.json" names the loader, and "modloader-info.json" records the
// install. The loader's libraries are left to the next launch. A Forge or NeoForge installer is
// kept under the libraries folder and its install profile as "modloader-install.json": the launch
// runs the installer's client steps.

#include <filesystem>
#include <string_view>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "base/keyed_locks.hpp"
#include "host/endpoints.hpp"
#include "instances/instance_store.hpp"
#include "loaders/loader_info.hpp"
#include "net/http_client.hpp"

namespace hadrel {

// What an install works with beyond the instance: the game log, the services and the client of
// every request, the instance folders' locks, and the shared libraries folder.
struct LoaderInstallContext {
    const AppHandle& app;
    const host::ServiceEndpoints& endpoints;
    const net::HttpClient& client;
    InstanceStore& instances;
    std::filesystem::path libraries_dir;
};

// `loader` is "fabric", "forge" or "neoforge", exactly; anything else is "UNKNOWN_LOADER". The
// profile is fetched for `instance.version`; then, through `instances` (InstanceStore::
// update_with_files), "modloader-info.json", "modloader.json" and, last, the folder's
// "instance.json" (read again under the folder's lock, with only its `loader` changed) are
// replaced together: a failure at any of them leaves all three as they were. When the record read
// again names another game version (it was changed during the download), nothing is written:
// "NO_LOADER", the profile is not the new version's. Nothing is written before the profile has
// read as a loader profile (and the installer's "install_profile.json" as an install profile).
// With them go "modloader-install.json" (written for an installer with steps, removed otherwise)
// and the mark of the steps that ran.
// The installer jar goes to `libraries_dir` first; it is shared, and not part of the instance.
// Every request goes through `client`.
Expected<LoaderInstallInfo> install_loader(const LoaderInstallContext& context,
                                           const std::filesystem::path& instance_folder, const Instance& instance,
                                           std::string_view loader);

}  // namespace hadrel
