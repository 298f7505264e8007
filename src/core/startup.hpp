#pragma once
// What the program does once at start-up, whichever shell hosts it.

#include "core/app_handle.hpp"
#include "core/state.hpp"

namespace hadrel {

// Copies "settings.json" into the state. Every failure (no folder, no file, a file that does not
// read, a poisoned lock) silently keeps the defaults; nothing is written or created.
void load_settings_on_setup(const AppHandle& app, AppState& state);

}  // namespace hadrel
