#pragma once
// Gives an instance a mod loader: the loader profile for the instance's game version becomes its
// "modloader.json", its "instance.json" names the loader, and "modloader-info.json" records the
// install. The loader's libraries are left to the next launch.

#include <chrono>
#include <filesystem>
#include <string_view>

#include "core/app_handle.hpp"
#include "core/error.hpp"
#include "host/endpoints.hpp"
#include "instances/instance_store.hpp"
#include "mods/loader_info.hpp"

namespace hadrel {

// `loader` is "fabric", "forge" or "neoforge", exactly; anything else is "UNKNOWN_LOADER". The
// record's `loader` is set to it and the record written to the folder's "instance.json". Every
// file is replaced through a temporary file; nothing is written before the profile has read as a
// loader profile. A request that receives nothing for `stall_limit` fails.
Expected<LoaderInstallInfo> install_loader(const AppHandle& app, const host::ServiceEndpoints& endpoints,
                                           std::chrono::milliseconds stall_limit,
                                           const std::filesystem::path& instance_folder, Instance& instance,
                                           std::string_view loader);

}  // namespace hadrel
