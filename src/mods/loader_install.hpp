#pragma once
// Gives an instance a mod loader: the loader profile for the instance's game version becomes its
// "modloader.json", its "instance.json" names the loader, and "modloader-info.json" records the
// install. The loader's libraries are left to the next launch.

#include <chrono>
#include <filesystem>
#include <string_view>

#include "core/app_handle.hpp"
#include "core/error.hpp"
#include "core/keyed_locks.hpp"
#include "host/endpoints.hpp"
#include "instances/instance_store.hpp"
#include "mods/loader_info.hpp"

namespace hadrel {

// `loader` is "fabric", "forge" or "neoforge", exactly; anything else is "UNKNOWN_LOADER". The
// profile is fetched for `instance.version`; then, holding the folder's lock in `folder_locks`,
// "modloader-info.json", "modloader.json" and, last, the folder's "instance.json" (read again, with
// only its `loader` changed) are replaced together: a failure at any of them leaves all three as
// they were. Nothing is written before the profile has read as a loader profile.
// A request that receives nothing for `stall_limit` fails.
Expected<LoaderInstallInfo> install_loader(const AppHandle& app, const host::ServiceEndpoints& endpoints,
                                           std::chrono::milliseconds stall_limit, KeyedLocks& folder_locks,
                                           const std::filesystem::path& instance_folder, const Instance& instance,
                                           std::string_view loader);

}  // namespace hadrel
