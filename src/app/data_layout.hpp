#pragma once
// Where things are in the app data folder: the game folder that all instances share ("minecraft"
// with its versions, libraries and assets), the instances, the JDKs the launcher installed and the
// runtime installer it fetched;
// and the natives folder inside an instance's own folder. Every folder that works on disk asks
// here; nothing is created.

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

private:
    std::filesystem::path root_;
};

// The natives of one version inside an instance's folder: instance / ".natives" / version (UTF-8).
std::filesystem::path instance_natives_folder(const std::filesystem::path& instance_folder, std::string_view version);

// The layout of the app data folder the handle names; its "PATH_ERROR" when there is none.
Expected<DataLayout> data_layout(const AppHandle& app);

}  // namespace hadrel
