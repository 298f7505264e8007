#include "host/data_dir.hpp"

#include <cstdlib>

namespace hadrel::host {
namespace {

std::optional<std::filesystem::path> xdg_dir(const char* variable, const char* home_relative) {
    if (const char* v = std::getenv(variable); v && *v && std::filesystem::path(v).is_absolute())
        return std::filesystem::path(v);
    if (const char* home = std::getenv("HOME"); home && *home) return std::filesystem::path(home) / home_relative;
    return std::nullopt;
}

}  // namespace

std::optional<std::filesystem::path> user_data_dir() { return xdg_dir("XDG_DATA_HOME", ".local/share"); }

std::optional<std::filesystem::path> user_secret_dir() {
    auto base = xdg_dir("XDG_CONFIG_HOME", ".config");
    if (!base) return std::nullopt;
    return *base / "com.hadrel.launcher";
}

}  // namespace hadrel::host
