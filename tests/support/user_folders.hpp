#pragma once
// Points the user's data and config folders at a temporary folder for one test, so the app data
// directory is <temp>/data/com.hadrel.launcher (on Windows the roaming and local application-data
// folders are both <temp>/data). Each test case runs in its own process under CTest.

#include <cstdlib>
#include <filesystem>

#include "support/env_var.hpp"
#include "support/temp_dir.hpp"

namespace hadrel::testing {

class UserFolders {
public:
    UserFolders() {
        set_env_var("XDG_DATA_HOME", (dir_ / "data").string());
        set_env_var("XDG_CONFIG_HOME", (dir_ / "config").string());
#ifdef _WIN32
        set_env_var("APPDATA", (dir_ / "data").string());
        set_env_var("LOCALAPPDATA", (dir_ / "data").string());
#endif
    }
    std::filesystem::path app_data() const { return dir_ / "data" / "com.hadrel.launcher"; }
    std::filesystem::path config() const { return dir_ / "config"; }
    const std::filesystem::path& root() const { return dir_.path(); }

private:
    TempDir dir_;
};

}  // namespace hadrel::testing
