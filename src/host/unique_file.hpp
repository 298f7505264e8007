#pragma once
// Temporary files beside their targets, each under a name nobody can foresee and created
// exclusively, so a link planted in the folder is never written through.

#include <filesystem>
#include <string_view>

#include "base/error.hpp"
#include "host/file_writer.hpp"

namespace hadrel::host {

struct UniqueFile {
    std::filesystem::path path;
    FileWriter writer;
};

// A new file named as the target followed by "." and 16 random hex digits and the suffix (ASCII),
// in the target's folder, made by FileWriter::create_new; a name that happens to be taken is
// passed over.
Expected<UniqueFile> create_unique_beside(const std::filesystem::path& target, std::string_view suffix);

// Whether a file name is one create_unique_beside gives for the target with this suffix: the
// target's file name, ".", exactly 16 lower-case hex digits, the suffix; nothing more or less.
bool is_unique_name_of(const std::filesystem::path& name, const std::filesystem::path& target,
                       std::string_view suffix);

}  // namespace hadrel::host
