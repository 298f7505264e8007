#include "app/data_layout.hpp"

#include "host/path_text.hpp"

namespace hadrel {

std::filesystem::path DataLayout::game() const { return root_ / "minecraft"; }
std::filesystem::path DataLayout::versions() const { return game() / "versions"; }
// The record's texts are UTF-8; on Windows a narrow name would be read byte by byte.
std::filesystem::path DataLayout::version(std::string_view id) const { return versions() / host::path_from_utf8(id); }
std::filesystem::path DataLayout::libraries() const { return game() / "libraries"; }
std::filesystem::path DataLayout::assets() const { return game() / "assets"; }
std::filesystem::path DataLayout::asset_objects() const { return assets() / "objects"; }
std::filesystem::path DataLayout::asset_indexes() const { return assets() / "indexes"; }
std::filesystem::path DataLayout::instances() const { return root_ / "instances"; }
std::filesystem::path DataLayout::jdks() const { return root_ / "java"; }
std::filesystem::path DataLayout::runtime() const { return root_ / "runtime"; }
std::filesystem::path DataLayout::accounts_file() const { return root_ / "auth.json"; }

std::filesystem::path instance_natives_folder(const std::filesystem::path& instance_folder, std::string_view version) {
    return instance_folder / ".natives" / host::path_from_utf8(version);
}

std::filesystem::path instance_mods_folder(const std::filesystem::path& instance_folder) {
    return instance_folder / "mods";
}

std::array<std::filesystem::path, 3> instance_own_folders(const std::filesystem::path& instance_folder) {
    return {instance_mods_folder(instance_folder), instance_folder / "saves", instance_folder / "config"};
}

std::filesystem::path loader_steps_work_folder(const std::filesystem::path& instance_folder) {
    return instance_folder / ".modloader-steps";
}

Expected<DataLayout> data_layout(const AppHandle& app) {
    auto root = app.app_data_dir();
    if (!root) return std::unexpected(std::move(root).error());
    return DataLayout(std::move(*root));
}

}  // namespace hadrel
