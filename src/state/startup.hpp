#pragma once
// What the program does once at start-up, whichever shell hosts it: the program's HTTP client, and
// the removal of what writes and installs that were killed in the middle left behind.

#include <chrono>
#include <optional>

#include "app/app_handle.hpp"
#include "net/http_client.hpp"
#include "state/state.hpp"

namespace hadrel {

// The program's HTTP client (AppState::http): proxies as the environment gives them at start-up,
// the connect time-out, and the stall limit (net::kStallLimit unless given; tests shorten it).
net::HttpClient program_http_client(std::optional<std::chrono::milliseconds> stall_limit);

// Removes the stale partial files of the token key, of the data folder's "settings.json" and
// "auth.json", and of each instance folder's record, loader files, installer downloads and mod
// downloads (each store names its own), and the earlier JDKs that installs moved aside and could
// not remove then. Creates nothing, and every failure is ignored.
void remove_stale_temporaries_on_setup(const AppHandle& app);

}  // namespace hadrel
