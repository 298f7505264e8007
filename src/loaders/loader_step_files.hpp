#pragma once
// Small file checks shared by the steps of a mod loader's installer.

#include <filesystem>
#include <string_view>

#include "base/error.hpp"

namespace hadrel {

// "NO_FILE" "{what}: установка загрузчика не завершена. Установите загрузчик заново".
LauncherError incomplete_install(std::string_view what);

// True when the file is there and, if a SHA-1 is given, has it.
bool file_in_place(const std::filesystem::path& file, std::string_view sha1);

// Removes a regular file if there is one; failures are dropped.
void remove_quietly(const std::filesystem::path& file);

}  // namespace hadrel
