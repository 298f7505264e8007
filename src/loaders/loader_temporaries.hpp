#pragma once
// The temporaries that interrupted writes of an instance's loader files leave in its folder.

#include <filesystem>

namespace hadrel {

// Removes the stale temporaries (host::remove_stale_temporaries) of the instance folder's loader
// files and the Forge or NeoForge installer downloads an install left there. Every failure is
// ignored.
void remove_stale_loader_temporaries(const std::filesystem::path& instance_folder);

}  // namespace hadrel
