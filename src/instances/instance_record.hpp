#pragma once
// The instance record as the mod loader commands read it before they change its `loader`.

#include <filesystem>

#include "core/error.hpp"
#include "instances/instance_store.hpp"

namespace hadrel {

// The folder's "instance.json": "IO_ERROR" when it cannot be read, "PARSE_ERROR" when it is not
// an instance record.
Expected<Instance> read_instance_record(const std::filesystem::path& instance_folder);

}  // namespace hadrel
