#pragma once
// What the Modrinth API answers: a page of search hits, and a project's version list with its
// files. The service writes snake_case keys; every field whose camelCase name differs accepts
// both (once: a field given under both keys fails the read). Only ModHit is ever written, with
// the camelCase names.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/json.hpp"

namespace hadrel {

// The API's version-2 root under the configured service address; search and install share it.
inline std::string modrinth_v2_base(std::string_view service_base) {
    return std::string(service_base) + "/v2";
}

struct ModHit {
    std::string projectId;
    std::string slug;
    std::string title;
    std::string description;
    std::optional<std::string> iconUrl;
    std::uint64_t downloads = 0;
    std::uint64_t follows = 0;
    std::vector<std::string> categories;
    std::vector<std::string> versions;  // game versions

    static constexpr std::string_view json_name = "ModHit";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("projectId", &ModHit::projectId).also("project_id"),
                          field("slug", &ModHit::slug),
                          field("title", &ModHit::title),
                          field("description", &ModHit::description),
                          field("iconUrl", &ModHit::iconUrl).also("icon_url"),
                          field("downloads", &ModHit::downloads),
                          field("follows", &ModHit::follows),
                          field("categories", &ModHit::categories),
                          field("versions", &ModHit::versions)};
    }
    friend bool operator==(const ModHit&, const ModHit&) = default;
};

struct SearchResponse {
    std::vector<ModHit> hits;
    std::uint64_t total_hits = 0;

    static constexpr std::string_view json_name = "SearchResponse";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("hits", &SearchResponse::hits), field("total_hits", &SearchResponse::total_hits)};
    }
};

struct Hashes {
    std::string sha1;

    static constexpr std::string_view json_name = "Hashes";
    static constexpr auto json_fields() { return std::tuple{json::field("sha1", &Hashes::sha1)}; }
    friend bool operator==(const Hashes&, const Hashes&) = default;
};

struct ModFile {
    std::string url;
    std::string filename;
    std::uint64_t size = 0;  // bytes, as the service says
    bool primary = false;
    Hashes hashes;

    static constexpr std::string_view json_name = "ModFile";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("url", &ModFile::url), field("filename", &ModFile::filename),
                          field("size", &ModFile::size), field("primary", &ModFile::primary),
                          field("hashes", &ModFile::hashes)};
    }
    friend bool operator==(const ModFile&, const ModFile&) = default;
};

struct ModVersion {
    std::string id;
    std::string projectId;
    std::string name;
    std::string versionNumber;
    std::vector<std::string> gameVersions;
    std::vector<std::string> loaders;
    std::vector<ModFile> files;
    std::string datePublished;  // as sent; never read as a date

    static constexpr std::string_view json_name = "ModVersion";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("id", &ModVersion::id),
                          field("projectId", &ModVersion::projectId).also("project_id"),
                          field("name", &ModVersion::name),
                          field("versionNumber", &ModVersion::versionNumber).also("version_number"),
                          field("gameVersions", &ModVersion::gameVersions).also("game_versions"),
                          field("loaders", &ModVersion::loaders),
                          field("files", &ModVersion::files),
                          field("datePublished", &ModVersion::datePublished).also("date_published")};
    }
    friend bool operator==(const ModVersion&, const ModVersion&) = default;
};

// The answer of modrinth_search: one page of hits and the number of all matches.
struct SearchResult {
    std::vector<ModHit> hits;
    std::uint64_t total = 0;

    static constexpr std::string_view json_name = "SearchResult";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("hits", &SearchResult::hits), field("total", &SearchResult::total)};
    }
};

// One whole reply body each; only whitespace may follow the value.
json::Result<SearchResponse> read_search_response(std::string_view body);
json::Result<std::vector<ModVersion>> read_mod_versions(std::string_view body);

// Compact JSON, camelCase keys, "iconUrl" always present (null when absent).
std::string serialize_mod_hit(const ModHit& hit);
std::string serialize_search_result(const SearchResult& result);

}  // namespace hadrel
