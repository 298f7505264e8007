#pragma once
// The partial files of writes that were killed in the middle, removed at start-up: each store
// names its own.

#include "app/app_handle.hpp"

namespace hadrel::commands {

// Removes the stale partial files of the token key, of the data folder's "settings.json" and
// "auth.json", and of each instance folder's record, loader files, installer downloads and mod
// downloads, and the earlier JDKs that installs moved aside and could not remove then. Creates
// nothing, and every failure is ignored.
void remove_stale_temporaries_on_setup(const AppHandle& app);

}  // namespace hadrel::commands
