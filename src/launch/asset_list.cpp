#include "launch/asset_list.hpp"

#include <algorithm>
#include <string>
#include <system_error>
#include <unordered_set>

#include <fmt/format.h>

#include "host/file_io.hpp"
#include "net/error_text.hpp"
#include "net/http_client.hpp"
#include "util/hex_digit.hpp"
#include "util/utf8.hpp"

namespace hadrel {
namespace {

// A hash that names a file inside the objects folder.
bool is_usable_hash(std::string_view hash) {
    return hash.size() >= 2 && std::all_of(hash.begin(), hash.end(), is_hex_digit);
}

}  // namespace

std::vector<DownloadItem> build_asset_list(const AssetIndex& index, const std::filesystem::path& objects_dir,
                                           std::string_view asset_store, std::vector<std::string>* skipped) {
    std::vector<DownloadItem> out;
    std::unordered_set<std::string_view> listed;
    for (const auto& [name, object] : index.objects) {
        if (!is_usable_hash(object.hash)) {
            if (skipped) skipped->push_back(fmt::format("Ассет {} пропущен: недопустимый хеш «{}»", name, object.hash));
            continue;
        }
        if (!listed.insert(object.hash).second) continue;
        const std::string prefix = object.hash.substr(0, 2);
        out.push_back(DownloadItem{std::string(asset_store) + "/" + prefix + "/" + object.hash,
                                   objects_dir / prefix / object.hash, object.hash, name, object.size});
    }
    return out;
}

Expected<std::vector<DownloadItem>> read_asset_list(const std::filesystem::path& index_file,
                                                    const std::filesystem::path& objects_dir,
                                                    std::string_view asset_store, std::vector<std::string>* skipped) {
    // The index comes from the service like any other JSON document, and is held to the same limit.
    std::error_code ec;
    if (const auto size = std::filesystem::file_size(index_file, ec); !ec && size > net::kDocumentLimit)
        return std::unexpected(launcher_error_from_http(net::decode_error()));
    auto text = host::read_file(index_file);
    if (!text) return std::unexpected(text.error());
    if (!is_valid_utf8(*text))
        return std::unexpected(new_launcher_error(ErrorCode::io_error, "stream did not contain valid UTF-8"));
    auto index = read_asset_index(*text);
    if (!index) return std::unexpected(launcher_error_from_json(index.error()));
    return build_asset_list(*index, objects_dir, asset_store, skipped);
}

}  // namespace hadrel
