#pragma once

#include <string>

#include "base/error.hpp"

namespace hadrel::host {

// A failed archive read, with the archive reader's own description, or ours when the archive
// unpacks to more than we accept.
struct ArchiveError {
    std::string text;
    bool too_large = false;  // an entry or the whole archive unpacks beyond its limit
};

}  // namespace hadrel::host

namespace hadrel {

// "UNZIP_ERROR" with the archive reader's text.
LauncherError launcher_error_from_zip(const host::ArchiveError& e);

}  // namespace hadrel
