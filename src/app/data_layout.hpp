#pragma once
// Where things are in the app data folder: the game folder that all instances share ("minecraft"
// with its versions, libraries and assets), the instances, the accounts' file, the JDKs the
// launcher installed and the runtime installer it fetched; and the folders inside an instance's
// own folder. Nothing is created here.

#include <array>
#include <filesystem>
#include <string_view>
#include <utility>

#include "app/app_handle.hpp"
#include "base/error.hpp"

namespace hadrel {

class DataLayout {
public:
    explicit DataLayout(std::filesystem::path app_data) : root_(std::move(app_data)) {}

    // The app data folder itself.
    const std::filesystem::path& root() const { return root_; }

    std::filesystem::path game() const;                        // root / "minecraft"
    std::filesystem::path versions() const;                    // game / "versions"
    std::filesystem::path version(std::string_view id) const;  // versions / id (UTF-8)
    std::filesystem::path libraries() const;                   // game / "libraries"
    std::filesystem::path assets() const;                      // game / "assets"
    std::filesystem::path asset_objects() const;               // assets / "objects"
    std::filesystem::path asset_indexes() const;               // assets / "indexes"
    std::filesystem::path instances() const;                   // root / "instances"
    std::filesystem::path jdks() const;                        // root / "java", one folder per JDK
    std::filesystem::path runtime() const;                     // root / "runtime", the Visual C++ installer
    std::filesystem::path accounts_file() const;               // root / "auth.json"

private:
    std::filesystem::path root_;
};

// The natives of one version inside an instance's folder: instance / ".natives" / version (UTF-8).
std::filesystem::path instance_natives_folder(const std::filesystem::path& instance_folder, std::string_view version);

// The instance's mods: instance / "mods".
std::filesystem::path instance_mods_folder(const std::filesystem::path& instance_folder);
// The folders every instance has, made with it and again by each launch: "mods", "saves" and
// "config", in that order.
std::array<std::filesystem::path, 3> instance_own_folders(const std::filesystem::path& instance_folder);
// Where a loader's installer steps unpack their data and work while they run:
// instance / ".modloader-steps".
std::filesystem::path loader_steps_work_folder(const std::filesystem::path& instance_folder);

// The layout of the app data folder the handle names; its "PATH_ERROR" when there is none.
Expected<DataLayout> data_layout(const AppHandle& app);

}  // namespace hadrel
