#pragma once
// The launch folders the launch variables name, given in the tests' usual order; the others stay
// empty.

#include <filesystem>

#include "launch/launch_folders.hpp"

namespace hadrel::testing {

inline LaunchFolders variable_folders(std::filesystem::path game, std::filesystem::path assets,
                                      std::filesystem::path libraries, std::filesystem::path natives) {
    LaunchFolders folders;
    folders.instance = std::move(game);
    folders.assets = std::move(assets);
    folders.objects = folders.assets / "objects";
    folders.libraries = std::move(libraries);
    folders.natives = std::move(natives);
    return folders;
}

}  // namespace hadrel::testing
