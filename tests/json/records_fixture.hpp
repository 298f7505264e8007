/*
 * Defines record types for the json tests. Each one lists its fields as a json_fields tuple of
 * field(name, member) and names itself through json_name, which appears in failure texts such as
 * "expected struct DownloadArtifact". The tuple order decides which missing field is named first
 * and the element order of the array form. defaulted() lets the array form omit a field, also()
 * gives a second key, and Argument holds either a string or a Conditional.
 */
#pragma once
// Small records that exercise every kind of field the reader knows.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "json/json.hpp"

namespace hadrel::json::testing {

struct Item {
    std::string id;
    std::uint32_t count = 0;
    // When note is absent or null it has no value and writes as null. The array form still needs
    // its element.
    std::optional<std::string> note;
    static constexpr std::string_view json_name = "Item";
    static constexpr auto json_fields() {
        return std::tuple{field("id", &Item::id), field("count", &Item::count), field("note", &Item::note)};
    }
};

struct Holder {
    std::vector<Item> items;
    std::map<std::string, std::uint32_t> counts;
    bool flag = false;
    std::uint64_t total = 0;
    static constexpr std::string_view json_name = "Holder";
    static constexpr auto json_fields() {
        return std::tuple{field("items", &Holder::items), field("counts", &Holder::counts),
                          field("flag", &Holder::flag), field("total", &Holder::total)};
    }
};

// A record whose last field has a default.
struct Artifact {
    std::string sha1;
    std::uint64_t size = 0;
    std::string url;
    std::string path;
    static constexpr std::string_view json_name = "DownloadArtifact";
    static constexpr auto json_fields() {
        return std::tuple{field("sha1", &Artifact::sha1), field("size", &Artifact::size),
                          field("url", &Artifact::url), field("path", &Artifact::path).defaulted()};
    }
};

struct Hit {
    std::string projectId;
    std::string title;
    static constexpr std::string_view json_name = "ModHit";
    static constexpr auto json_fields() {
        // Either key fills projectId, but giving both is reported as a duplicate.
        return std::tuple{field("projectId", &Hit::projectId).also("project_id"), field("title", &Hit::title)};
    }
};

struct Hashes {
    std::string sha1;
    static constexpr std::string_view json_name = "Hashes";
    static constexpr auto json_fields() { return std::tuple{field("sha1", &Hashes::sha1)}; }
};

struct Conditional {
    std::vector<std::string> rules;
    std::string value;
    static constexpr std::string_view json_name = "Conditional";
    // With the array form switched off, an array never matches this form.
    static constexpr bool json_array_form = false;
    static constexpr auto json_fields() {
        return std::tuple{field("rules", &Conditional::rules), field("value", &Conditional::value)};
    }
};

struct Argument : TwoForm<std::string, Conditional> {
    using TwoForm::TwoForm;
    static constexpr std::string_view json_name = "Argument";
};

struct Progress {
    std::string phase;
    float percent = 0;
    static constexpr std::string_view json_name = "Progress";
    static constexpr auto json_fields() {
        return std::tuple{field("phase", &Progress::phase), field("percent", &Progress::percent)};
    }
};

}  // namespace hadrel::json::testing
