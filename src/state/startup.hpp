#pragma once
// What the program does once at start-up, whichever shell hosts it.

#include <chrono>
#include <optional>

#include "app/app_handle.hpp"
#include "net/http_client.hpp"
#include "state/state.hpp"

namespace hadrel {

// The program's HTTP client (AppState::http): proxies as the environment gives them at start-up,
// the connect time-out, and the stall limit (net::kStallLimit unless given; tests shorten it).
net::HttpClient program_http_client(std::optional<std::chrono::milliseconds> stall_limit);

}  // namespace hadrel
