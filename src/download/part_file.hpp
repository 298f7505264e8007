#pragma once
// The temporary file of a download, "<target name>.part" beside its target: made once the response
// head is in (so an empty body still gives a file), written and hashed chunk by chunk, then either
// closed to its SHA-1 and moved over the target, or discarded: a download that fails or is
// cancelled leaves no ".part" behind to fill the disk.

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/error.hpp"
#include "host/file_writer.hpp"
#include "host/sha1.hpp"
#include "host/unique_file.hpp"

namespace hadrel {

// The temporary file of a target: its name followed by ".part", in the same folder.
using host::part_path_for;

// Whether a finished file must survive a power cut. A file that every use checks against its
// SHA-1 again is fetched again when a power cut damaged it: it is moved into place unsynced, which
// keeps large downloads quick. A file nothing checks again (a mod) is synced before its move, and
// the move is synced too.
enum class Durability { checked_again, synced };

class PartFile {
public:
    explicit PartFile(const std::filesystem::path& target, Durability durability = Durability::checked_again)
        : target_(target), path_(part_path_for(target)), durability_(durability) {}

    const std::filesystem::path& path() const { return path_; }
    bool is_open() const { return writer_.has_value(); }

    // Creates the file anew, replacing the plain file an earlier try left; never writes through
    // a link. When something else (a link, a folder) holds the name, the file is made under a
    // unique name beside the target instead (see path()).
    Expected<void> open();
    // Writes the bytes and adds them to the digest.
    Expected<void> write(std::string_view bytes);
    // Closes the file (synced first when it must survive a power cut) and gives the lower-case hex
    // SHA-1 of everything written.
    Expected<std::string> finish();
    // Closes the file and removes it, when this object made it.
    void discard();
    // Moves the finished file over `target` (durably when it must survive a power cut).
    Expected<void> move_to(const std::filesystem::path& target) const;

private:
    std::filesystem::path target_;
    std::filesystem::path path_;
    Durability durability_;
    std::optional<host::FileWriter> writer_;
    bool made_ = false;  // open() created the file at path_
    Sha1 sha1_;
};

}  // namespace hadrel
