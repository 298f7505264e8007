#pragma once
// Returns an instance to the plain game: its `loader` becomes "vanilla" and both loader files go,
// so the next launch merges no loader profile.

#include <filesystem>

#include "base/error.hpp"
#include "instances/instance_store.hpp"

namespace hadrel {

// Under the folder's lock (InstanceStore::update): rewrites "instance.json" first (read again, only
// `loader` changed); only then removes "modloader.json" and "modloader-info.json"
// (a missing one is fine). Both removals are tried; a loader file still there afterwards is
// "IO_ERROR" with its removal's failure, since the launch would go on merging a profile left behind.
// "modloader-install.json" and the mark of its steps go too, their failures dropped.
Expected<void> uninstall_loader(InstanceStore& instances, const std::filesystem::path& instance_folder);

}  // namespace hadrel
