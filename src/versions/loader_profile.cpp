/*
 * Reads loader profiles, asset indexes and single asset objects through the generic JSON reader,
 * which each record's field table drives.
 */
#include "versions/loader_profile.hpp"

namespace hadrel {

json::Result<LoaderProfile> read_loader_profile(std::string_view text) {
    return json::read_document<LoaderProfile>(text);
}

json::Result<AssetIndex> read_asset_index(std::string_view text) { return json::read_document<AssetIndex>(text); }

json::Result<AssetObject> read_asset_object(json::Reader& r) { return json::read_value<AssetObject>(r); }

}  // namespace hadrel
