#pragma once
// When an instance was last played, written into its "instance.json" once its game has started.

#include <filesystem>
#include <string>

#include "instances/instance_store.hpp"
#include "state/state.hpp"

namespace hadrel {

// The local date and time now as "%d.%m.%Y %H:%M".
std::string local_date_time_now();

// Reads "instance.json" in the folder again and changes only its `lastPlayed`, so that changes
// another command made while the game was prepared (a loader, a version) are kept; when it cannot
// be read, `fallback` is written with the new time. The file is replaced through a temporary file.
// Every failure is dropped: the game runs whatever happens here. Holds the folder's lock.
void record_last_played(InstanceStore& instances, const std::filesystem::path& instance_folder,
                        const Instance& fallback, const std::string& when);

}  // namespace hadrel
