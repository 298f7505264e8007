/*
 * Helpers for the installer steps: the error for an unfinished install, a check that a file is
 * present (and matches a digest when one is given), and a removal that ignores failure.
 */
#include "loaders/loader_step_files.hpp"

#include <system_error>

#include <fmt/format.h>

#include "host/file_io.hpp"
#include "host/sha1.hpp"

namespace hadrel {

LauncherError incomplete_install(std::string_view what) {
    return new_launcher_error(ErrorCode::no_file,
                              fmt::format("{}: установка загрузчика не завершена. Установите загрузчик заново", what));
}

bool file_in_place(const std::filesystem::path& file, std::string_view sha1) {
    // An empty SHA-1 checks only for a regular file. A file whose digest cannot be read counts as
    // not in place.
    if (sha1.empty()) {
        std::error_code ec;
        return std::filesystem::is_regular_file(file, ec);
    }
    auto digest = file_sha1_hex(file);
    return digest && sha1_equal(*digest, sha1);
}

void remove_quietly(const std::filesystem::path& file) {
    std::error_code ec;
    // symlink_status does not follow links, so a symbolic link or a folder at this path is left
    // alone.
    if (std::filesystem::is_regular_file(std::filesystem::symlink_status(file, ec))) (void)host::remove_file(file);
}

}  // namespace hadrel
