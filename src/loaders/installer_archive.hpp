#pragma once
// Entries of a mod loader's installer jar (held in memory) written out as files: the libraries it
// embeds under "maven/" and the data files its steps read.

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace hadrel {

// An installer read whole, with the names of its file entries.
struct InstallerJar {
    std::string bytes;
    std::set<std::string> entries;
};

// The names of the installer's file entries.
Expected<std::set<std::string>> installer_entry_names(std::string_view installer);

// Writes each wanted entry (name → target; missing folders are made) that the installer holds,
// each through a temporary file beside its target; wanted names it does not hold are left out.
Expected<void> extract_installer_entries(std::string_view installer,
                                         const std::map<std::string, std::filesystem::path>& wanted);

}  // namespace hadrel
