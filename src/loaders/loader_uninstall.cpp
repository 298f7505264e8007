#include "loaders/loader_uninstall.hpp"

#include <optional>
#include <system_error>

#include "host/file_io.hpp"
#include "loaders/install_profile.hpp"
#include "loaders/loader_info.hpp"
#include "loaders/loader_steps_mark.hpp"

namespace hadrel {
namespace {

// The removal's failure when the file is still there afterwards.
std::optional<LauncherError> remove_loader_file(const std::filesystem::path& file) {
    auto removed = host::remove_file(file);
    if (removed) return std::nullopt;
    std::error_code ec;
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) return std::nullopt;
    return removed.error();
}

// The loader files after the record: a failed removal of either that left it there is the result.
Expected<void> remove_loader_files(const std::filesystem::path& instance_folder) {
    const std::optional<LauncherError> profile_left = remove_loader_file(instance_folder / kLoaderProfileFileName);
    const std::optional<LauncherError> info_left = remove_loader_file(instance_folder / kLoaderInfoFileName);
    // The installer's steps go with the loader; what is left of them is no loader's any more.
    (void)remove_loader_file(instance_folder / kLoaderInstallFileName);
    (void)remove_loader_file(instance_folder / kLoaderStepsMarkFileName);
    if (profile_left) return std::unexpected(*profile_left);
    if (info_left) return std::unexpected(*info_left);
    return {};
}

}  // namespace

Expected<void> uninstall_loader(InstanceStore& instances, const std::filesystem::path& instance_folder) {
    auto updated = instances.update(
        instance_folder,
        [](Instance& record) -> Expected<void> {
            record.loader = "vanilla";
            return {};
        },
        [&] { return remove_loader_files(instance_folder); });
    if (!updated) return std::unexpected(updated.error());
    return {};
}

}  // namespace hadrel
