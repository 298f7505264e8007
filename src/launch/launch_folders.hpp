#pragma once
// The folders of one launch, as the data layout places them: the shared game folder with its
// versions, libraries and assets, and the instance's own folders.

#include <filesystem>

#include "app/data_layout.hpp"
#include "base/error.hpp"
#include "instances/instance_store.hpp"

namespace hadrel {

struct LaunchFolders {
    std::filesystem::path data;       // the app data folder
    std::filesystem::path game;       // app data / "minecraft"
    std::filesystem::path version;    // game / "versions" / the instance's version
    std::filesystem::path libraries;  // game / "libraries"
    std::filesystem::path assets;     // game / "assets"
    std::filesystem::path objects;    // assets / "objects"
    std::filesystem::path indexes;    // assets / "indexes"
    std::filesystem::path instance;   // the instance's `path`
    std::filesystem::path natives;    // instance / ".natives" / the instance's version
};

LaunchFolders launch_folders(const DataLayout& layout, const Instance& instance);

// Creates the version, libraries, objects, indexes and natives folders and the instance's "mods",
// "saves" and "config", in that order, with their parents. The first failure ends it
// ("IO_ERROR"); folders made before it stay.
Expected<void> create_launch_folders(const LaunchFolders& folders);

}  // namespace hadrel
