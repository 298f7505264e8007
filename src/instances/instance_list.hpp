#pragma once
// The instance list as the page and the launch see it: the default instance made first when the
// instances folder is empty, every readable instance with a fresh mod count, in name order.

#include <cstdint>
#include <filesystem>
#include <string_view>
#include <vector>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "instances/instance_store.hpp"

namespace hadrel {

// The extension is the part after the last "." unless that "." starts the name; compared exactly.
bool has_jar_extension(std::string_view file_name);

// Entries (files or folders) named *.jar in the instance's "mods"; 0 when it cannot be listed.
std::uint32_t count_mods(const std::filesystem::path& instance_folder);

// "IO_ERROR" when the listing of the instances folder breaks off; the file is never rewritten.
Expected<std::vector<Instance>> list_instances(const AppHandle& app);

}  // namespace hadrel
