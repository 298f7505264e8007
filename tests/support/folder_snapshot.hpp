#pragma once
// Every entry below a folder with its content, to show that an operation wrote nothing.

#include <filesystem>
#include <map>
#include <string>

#include "host/file_io.hpp"

namespace hadrel::testing {

// Relative path -> file content, or "<folder>" for a folder.
inline std::map<std::string, std::string> folder_snapshot(const std::filesystem::path& root) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    for (auto it = std::filesystem::recursive_directory_iterator(root, ec);
         !ec && it != std::filesystem::recursive_directory_iterator(); it.increment(ec)) {
        const std::string rel = std::filesystem::relative(it->path(), root).string();
        out[rel] = it->is_directory() ? "<folder>" : host::read_file(it->path()).value_or("<unreadable>");
    }
    return out;
}

}  // namespace hadrel::testing
