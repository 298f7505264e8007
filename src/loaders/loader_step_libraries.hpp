#pragma once
// The libraries a mod loader's installer steps need, in place before they run.

#include <set>
#include <string>

#include "base/error.hpp"
#include "loaders/install_profile.hpp"
#include "loaders/installer_archive.hpp"
#include "loaders/loader_steps.hpp"

namespace hadrel {

// The install profile's libraries, and the loader profile's libraries without an address that the
// installer embeds, each in place: from the installer's "maven/" entry when it holds the file (its
// SHA-1 checked when one is given), else downloaded and verified like the launch's downloads. A
// library neither in place, in the installer nor with an address is "NO_FILE": the install is
// incomplete. Answers the path text of each library it looked at.
Expected<std::set<std::string>> ensure_installer_libraries(const LoaderStepsContext& context,
                                                           const LoaderInstallRecord& record,
                                                           const LoaderStepsGame& game, const InstallerJar& installer);

}  // namespace hadrel
