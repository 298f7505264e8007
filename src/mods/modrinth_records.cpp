#include "mods/modrinth_records.hpp"

namespace hadrel {

json::Result<SearchResponse> read_search_response(std::string_view body) {
    return json::read_document<SearchResponse>(body);
}

json::Result<std::vector<ModVersion>> read_mod_versions(std::string_view body) {
    return json::read_document<std::vector<ModVersion>>(body);
}

std::string serialize_mod_hit(const ModHit& hit) {
    return json::write_compact(hit);
}

std::string serialize_search_result(const SearchResult& result) {
    return json::write_compact(result);
}

}  // namespace hadrel
