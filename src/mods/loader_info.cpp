#include "mods/loader_info.hpp"

#include <system_error>

#include "host/file_io.hpp"
#include "util/utf8.hpp"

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
    const std::filesystem::path file = instance_folder / kLoaderInfoFileName;
    std::error_code ec;
    const std::filesystem::file_status metadata = std::filesystem::status(file, ec);
    if (ec || !std::filesystem::exists(metadata)) return std::nullopt;
    auto text = host::read_file(file);
    if (!text) return std::unexpected(text.error());
    if (!is_valid_utf8(*text))
        return std::unexpected(new_launcher_error(ErrorCode::io_error, "stream did not contain valid UTF-8"));
    auto info = read_loader_install_info(*text);
    if (!info) return std::unexpected(info.error());
    return std::optional<LoaderInstallInfo>(std::move(*info));
}

}  // namespace hadrel
