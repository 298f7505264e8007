#pragma once
// Replaces a few files as one change: all of them get their new content (or go), or each is left
// as it was.

#include <filesystem>
#include <string>
#include <vector>

#include "base/error.hpp"

namespace hadrel::host {

struct FileReplacement {
    std::filesystem::path path;
    std::string bytes;
    bool remove = false;  // the file goes instead (a missing one counts as gone)
};

// Reads what each file holds now (a missing file is fine; any other read failure ends it before
// the first write), then replaces the files in order, each through a temporary file. When one
// fails, those already replaced get their old content back (or are removed when they were not
// there) and that first failure is answered. Restoring is best effort: its own failures are dropped.
Expected<void> replace_together(const std::vector<FileReplacement>& files);

}  // namespace hadrel::host
