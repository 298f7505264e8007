#pragma once
// Writes a small executable script (a stand-in for a real program) into a test's folder.

#include <filesystem>
#include <fstream>
#include <string_view>

namespace hadrel::testing {

// `body` follows a "#!/bin/sh" line; the file gets mode 0755.
inline std::filesystem::path write_script(const std::filesystem::path& path, std::string_view body) {
    std::filesystem::create_directories(path.parent_path());
    {
        std::ofstream out(path, std::ios::binary | std::ios::trunc);
        out << "#!/bin/sh\n" << body << '\n';
    }
    namespace fs = std::filesystem;
    fs::permissions(path, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
    return path;
}

}  // namespace hadrel::testing
