#pragma once
// The user's folders as the platform names them.

#include <filesystem>
#include <optional>

namespace hadrel::host {

// Windows: the roaming application-data known folder. Linux: $XDG_DATA_HOME, else
// $HOME/.local/share. Nothing when neither can be found.
std::optional<std::filesystem::path> user_data_dir();

// Where per-user secrets of the launcher live, outside the app data directory. Linux:
// $XDG_CONFIG_HOME (else $HOME/.config) joined with "com.hadrel.launcher".
std::optional<std::filesystem::path> user_secret_dir();

}  // namespace hadrel::host
