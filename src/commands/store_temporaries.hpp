#pragma once
// The temporaries of the data files' writes that were killed in the middle, removed at start-up.

#include "app/app_handle.hpp"

namespace hadrel::commands {

// Removes the stale temporaries (host::remove_stale_temporaries) of the data folder's
// "settings.json" and "auth.json" and of each instance folder's record and loader files, and the
// Forge or NeoForge installer downloads an install left in an instance folder. Reads folders only:
// creates nothing, and every failure is ignored.
void remove_stale_temporaries_on_setup(const AppHandle& app);

}  // namespace hadrel::commands
