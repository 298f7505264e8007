#include "instances/instance_folder_claim.hpp"

#include <set>
#include <system_error>

#include <fmt/format.h>

#include "host/file_io.hpp"
#include "host/folder_listing.hpp"
#include "host/name_too_long.hpp"
#include "host/path_text.hpp"
#include "instances/instance_store.hpp"

namespace hadrel {
namespace {

// The ids of every readable instance, whatever its folder is called (the default instance lives
// in "Hadrel Survival" with the id "hadrel-survival").
Expected<std::set<std::string>> listed_ids(const std::filesystem::path& instances) {
    auto listing = host::list_folder(instances);
    if (!listing) return std::unexpected(listing.error());
    if (listing->error) return std::unexpected(launcher_error_from_io(*listing->error));
    std::set<std::string> ids;
    for (const auto& entry : listing->entries) {
        auto bytes = host::read_file(entry.path() / kInstanceFileName);
        if (!bytes) continue;
        if (auto instance = deserialize_instance(*bytes)) ids.insert(std::move(instance->id));
    }
    return ids;
}

// An entry of that name is there already, a folder or anything else.
bool is_taken(const std::error_code& ec) {
    return ec == std::errc::file_exists || ec == std::errc::not_a_directory;
}

}  // namespace

Expected<std::string> claim_instance_folder(const std::filesystem::path& instances, const std::string& wanted) {
    auto ids = listed_ids(instances);
    if (!ids) return std::unexpected(ids.error());
    for (unsigned n = 1;; ++n) {
        std::string candidate = n == 1 ? wanted : fmt::format("{}-{}", wanted, n);
        if (ids->contains(candidate)) continue;
        const std::error_code ec = host::create_folder(instances / host::path_from_utf8(candidate));
        if (!ec) return candidate;
        if (is_taken(ec)) continue;
        // An id holds only letters, numbers, "-" and "_" and never names a device, so only its
        // length can be what the system refused.
        if (host::is_name_too_long(ec, instances))
            return std::unexpected(new_launcher_error(ErrorCode::invalid_name, "Слишком длинное имя профиля"));
        return std::unexpected(launcher_error_from_io(ec));
    }
}

}  // namespace hadrel
