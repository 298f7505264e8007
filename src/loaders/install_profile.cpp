/*
 * Reads and writes the install profile and the kept install record through the shared JSON reader,
 * and loads the record from an instance folder.
 */
#include "loaders/install_profile.hpp"

#include <algorithm>

#include "host/file_io.hpp"
#include "instances/optional_file.hpp"
#include "util/utf8.hpp"

namespace hadrel {

bool runs_on_client(const InstallProcessor& processor) {
    // An absent `sides` means both sides; a present but empty list matches nothing, so that step
    // is not run on the client.
    return !processor.sides || std::ranges::find(*processor.sides, "client") != processor.sides->end();
}

json::Result<InstallProfile> read_install_profile(std::string_view text) {
    return json::read_document<InstallProfile>(text);
}

json::Result<LoaderInstallRecord> read_loader_install_record(std::string_view text) {
    return json::read_document<LoaderInstallRecord>(text);
}

std::string write_loader_install_record(const LoaderInstallRecord& record) { return json::write_pretty(record); }

Expected<std::optional<LoaderInstallRecord>> read_instance_install_record(const std::filesystem::path& instance_folder) {
    auto text = read_optional_file(instance_folder / kLoaderInstallFileName);
    if (!text) return std::unexpected(text.error());
    // A missing file is not an error; the caller gets an empty optional.
    if (!*text) return std::nullopt;
    auto record = read_loader_install_record(**text);
    if (!record) return std::unexpected(launcher_error_from_json(record.error()));
    return std::optional<LoaderInstallRecord>(std::move(*record));
}

}  // namespace hadrel
