#pragma once
// An instance record as every command reads it: the instance lives where its folder is.

#include <filesystem>

#include "base/error.hpp"
#include "instances/instance_store.hpp"

namespace hadrel {

// The folder's "instance.json": "IO_ERROR" when it cannot be read, "PARSE_ERROR" when it is not
// an instance record. Its `path` is the folder it was read from, whatever the file stores: a data
// folder that was moved (a new disk, a restored backup) keeps its instances where they are, and the
// next write of the record corrects the stored text.
Expected<Instance> read_instance_record(const std::filesystem::path& instance_folder);

}  // namespace hadrel
