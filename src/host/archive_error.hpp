#pragma once

#include <string>

namespace hadrel::host {

// A failed archive read, with the archive reader's own description, or ours when the archive
// unpacks to more than we accept.
struct ArchiveError {
    std::string text;
    bool too_large = false;  // an entry or the whole archive unpacks beyond its limit
};

}  // namespace hadrel::host
