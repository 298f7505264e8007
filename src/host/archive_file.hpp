#pragma once
// Archives in files, and an archive entry's content streamed into a file piece by piece, never
// held whole.

#include <filesystem>

#include "base/error.hpp"
#include "host/archive.hpp"

namespace hadrel::host {

// Opens the archive in the file for one pass, never reading it whole: "IO_ERROR" with the system's
// text when the file cannot be opened, "UNZIP_ERROR" when it is no archive of the kind.
Expected<ArchiveReader> open_archive_file(const std::filesystem::path& path, ArchiveKind kind = ArchiveKind::zip_or_tar);

// Creates the file (or empties the one there) and copies the current entry's content into it.
// A content the reader cannot deliver (a damaged entry) is "IO_ERROR" with the reader's text; an
// archive that unpacks beyond its limit is "UNZIP_ERROR". What was written stays.
Expected<void> copy_entry_to_file(ArchiveReader& reader, const std::filesystem::path& target, bool executable = false);

}  // namespace hadrel::host
