#pragma once
// Writes a small executable script (a stand-in for a real program) into a test's folder.

#include <sys/stat.h>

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
    ::chmod(path.c_str(), 0755);
    return path;
}

}  // namespace hadrel::testing
