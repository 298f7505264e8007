#include "instances/optional_file.hpp"

#include <system_error>

#include "host/file_io.hpp"
#include "util/utf8.hpp"

namespace hadrel {

Expected<std::optional<std::string>> read_optional_file(const std::filesystem::path& file) {
    // The entry itself, never what a link names: a link to nothing is an entry that does not read.
    std::error_code ec;
    if (std::filesystem::symlink_status(file, ec).type() == std::filesystem::file_type::not_found) return std::nullopt;
    auto text = host::read_file(file);
    if (!text) return std::unexpected(text.error());
    if (!is_valid_utf8(*text))
        return std::unexpected(new_launcher_error(ErrorCode::io_error, "stream did not contain valid UTF-8"));
    return std::optional<std::string>(std::move(*text));
}

}  // namespace hadrel
