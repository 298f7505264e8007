#pragma once

#include <string>

namespace hadrel::host {

// A failed archive read, with the archive reader's own description.
struct ArchiveError {
    std::string text;
};

}  // namespace hadrel::host
