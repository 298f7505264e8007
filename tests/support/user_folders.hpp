#pragma once
// Points the user's data and config folders at a temporary folder for one test, so the app data
// directory is <temp>/data/com.hadrel.launcher. Each test case runs in its own process under CTest.

#include <cstdlib>
#include <filesystem>

#include "support/temp_dir.hpp"

namespace hadrel::testing {

class UserFolders {
public:
    UserFolders() {
        ::setenv("XDG_DATA_HOME", (dir_ / "data").c_str(), 1);
        ::setenv("XDG_CONFIG_HOME", (dir_ / "config").c_str(), 1);
    }
    std::filesystem::path app_data() const { return dir_ / "data" / "com.hadrel.launcher"; }
    std::filesystem::path config() const { return dir_ / "config"; }
    const std::filesystem::path& root() const { return dir_.path(); }

private:
    TempDir dir_;
};

}  // namespace hadrel::testing
