#include "shell/asset_table.hpp"

namespace hadrel::shell {

std::optional<EmbeddedFile> AssetTable::find(std::string_view path) const {
    if (path == "/") path = "/index.html";
    for (const EmbeddedFile& file : files_)
        if (file.path == path) return file;
    return std::nullopt;
}

}  // namespace hadrel::shell
