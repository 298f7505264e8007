#include "instances/instance_record.hpp"

#include "host/file_io.hpp"

namespace hadrel {

Expected<Instance> read_instance_record(const std::filesystem::path& instance_folder) {
    auto bytes = host::read_file(instance_folder / kInstanceFileName);
    if (!bytes) return std::unexpected(bytes.error());
    auto instance = deserialize_instance(*bytes);
    if (!instance) return std::unexpected(launcher_error_from_json(instance.error()));
    instance->path = path_text(instance_folder);
    return std::move(*instance);
}

}  // namespace hadrel
