#pragma once
// The libraries a mod loader's installer steps need, in place before they run.

#include <set>
#include <string>
#include <string_view>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "download/progress.hpp"
#include "launch/loader_steps.hpp"
#include "net/http_client.hpp"

namespace hadrel {

// The install profile's libraries, and the loader profile's libraries without an address that the
// installer embeds, each in place: from the installer's "maven/" entry when it holds the file (its
// SHA-1 checked when one is given), else downloaded and verified like the launch's downloads. A
// library neither in place, in the installer nor with an address is "NO_FILE": the install is
// incomplete. `entries` are the installer's entry names; the path text of each library it looked
// at goes into `used`.
Expected<void> ensure_installer_libraries(const AppHandle& app, const net::HttpClient& client,
                                          const ProgressTracker& tracker, const LoaderStepsInput& in,
                                          std::string_view installer, const std::set<std::string>& entries,
                                          std::set<std::string>& used);

}  // namespace hadrel
