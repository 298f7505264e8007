#pragma once
// The folder of a new instance: the first free id of a wanted one, made on disk at once.

#include <filesystem>
#include <string>

#include "base/error.hpp"

namespace hadrel {

// The first of `wanted`, "{wanted}-2", "{wanted}-3", ... that no instance in the folder carries as
// its id and that names no entry at all (folder, file or link), made there as an empty folder.
// Making the folder is the test for an entry, so a name taken meanwhile by someone else is simply
// passed over; the caller still holds its own lock so that two creations do not race on the ids.
// "INVALID_NAME" with "Слишком длинное имя профиля" when the file system refuses the name as too
// long; "IO_ERROR" when the instances folder cannot be fully listed or the folder cannot be made.
Expected<std::string> claim_instance_folder(const std::filesystem::path& instances, const std::string& wanted);

}  // namespace hadrel
