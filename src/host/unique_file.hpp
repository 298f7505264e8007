#pragma once
// Temporary files beside their targets, each under a name nobody can foresee and created
// exclusively, so a link planted in the folder is never written through; and the names of the
// program's temporary and partial files, for the writers and for the cleaners that find them.

#include <filesystem>
#include <optional>
#include <string_view>

#include "base/error.hpp"
#include "host/file_writer.hpp"

namespace hadrel::host {

// A write's temporary file: "<target>.<16 hex digits>.tmp" (create_unique_beside).
inline constexpr std::string_view kTemporarySuffix = ".tmp";
// A download's partial file: "<target>.part" (part_path_for), or a unique name with this suffix
// when something else holds that one.
inline constexpr std::string_view kPartSuffix = ".part";

// "<target>.part", in the target's folder.
std::filesystem::path part_path_for(const std::filesystem::path& target);

// The target's file name that a partial file's name stands for: "<name>.part" gives "<name>";
// none for any other name.
std::optional<std::filesystem::path> part_name_target(const std::filesystem::path& name);

struct UniqueFile {
    std::filesystem::path path;
    FileWriter writer;
};

// A new file named as the target followed by "." and 16 random hex digits and the suffix (ASCII),
// in the target's folder, made by FileWriter::create_new; a name that happens to be taken is
// passed over.
Expected<UniqueFile> create_unique_beside(const std::filesystem::path& target, std::string_view suffix);

// The target's file name that a name create_unique_beside gives with this suffix stands for: of
// "<name>.<exactly 16 lower-case hex digits><suffix>", "<name>" (not empty); none for any other name.
std::optional<std::filesystem::path> unique_name_target(const std::filesystem::path& name, std::string_view suffix);

// Whether a file name is one create_unique_beside gives for the target with this suffix.
bool is_unique_name_of(const std::filesystem::path& name, const std::filesystem::path& target,
                       std::string_view suffix);

}  // namespace hadrel::host
