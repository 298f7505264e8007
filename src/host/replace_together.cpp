#include "host/replace_together.hpp"

#include <optional>
#include <system_error>

#include "host/file_io.hpp"

namespace hadrel::host {
namespace {

// What a file held before: none when there was no such file.
using Before = std::optional<std::string>;

Expected<Before> read_before(const std::filesystem::path& path) {
    std::error_code ec;
    if (std::filesystem::symlink_status(path, ec).type() == std::filesystem::file_type::not_found) return Before{};
    auto bytes = read_file(path);
    if (!bytes) return std::unexpected(bytes.error());
    return Before{std::move(*bytes)};
}

void restore(const std::filesystem::path& path, const Before& before) {
    if (before)
        (void)write_file_atomic(path, *before);
    else
        (void)remove_file(path);
}

Expected<void> remove_if_there(const std::filesystem::path& path, const Before& before) {
    if (!before) return {};
    return remove_file(path);
}

}  // namespace

Expected<void> replace_together(const std::vector<FileReplacement>& files) {
    std::vector<Before> old;
    old.reserve(files.size());
    for (const FileReplacement& file : files) {
        auto before = read_before(file.path);
        if (!before) return std::unexpected(before.error());
        old.push_back(std::move(*before));
    }
    for (std::size_t i = 0; i < files.size(); ++i) {
        auto written = files[i].remove ? remove_if_there(files[i].path, old[i]) : write_file_atomic(files[i].path, files[i].bytes);
        if (!written) {
            for (std::size_t j = i; j-- > 0;) restore(files[j].path, old[j]);
            return written;
        }
    }
    return {};
}

}  // namespace hadrel::host
