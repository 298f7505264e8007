/*
 * Turns the loader install record to and from JSON and reads it from an instance folder, mapping
 * JSON failures to launcher errors.
 */
#include "loaders/loader_info.hpp"

#include "host/file_io.hpp"
#include "instances/optional_file.hpp"
#include "util/utf8.hpp"
#include <system_error>

namespace hadrel {

std::string serialize_loader_install_info(const LoaderInstallInfo& info, json::Layout layout) {
    return json::write(info, layout);
}

Expected<LoaderInstallInfo> read_loader_install_info(std::string_view text) {
    auto info = json::read_document<LoaderInstallInfo>(text);
    if (!info) return std::unexpected(launcher_error_from_json(info.error()));
    return std::move(*info);
}

Expected<std::optional<LoaderInstallInfo>> read_instance_loader_info(const std::filesystem::path& instance_folder) {
    auto text = read_optional_file(instance_folder / kLoaderInfoFileName);
    if (!text) return std::unexpected(text.error());
    // A missing file gives an empty optional; an unreadable file or text that fails to parse is
    // passed on as an error.
    if (!*text) return std::nullopt;
    auto info = read_loader_install_info(**text);
    if (!info) return std::unexpected(info.error());
    return std::optional<LoaderInstallInfo>(std::move(*info));
}

}  // namespace hadrel
