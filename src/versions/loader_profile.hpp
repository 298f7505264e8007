#pragma once
// Two more documents of the version family, both read from UTF-8 text and never written by the
// program: a mod loader's profile (stored as it came, as "modloader.json") and a version's asset
// index (stored as downloaded).

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/json.hpp"
#include "versions/record_parts.hpp"

namespace hadrel {

// The instance file that holds an installed loader's profile, stored as fetched.
inline constexpr std::string_view kLoaderProfileFileName = "modloader.json";

// What a mod loader (Fabric, Forge, NeoForge) adds to the game version `inheritsFrom`.
struct LoaderProfile {
    std::string id;
    std::string inheritsFrom;
    std::string mainClass;
    std::vector<Library> libraries;  // in document order
    std::optional<Arguments> arguments;
    std::optional<std::string> minecraftArguments;

    static constexpr std::string_view json_name = "LoaderProfile";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("id", &LoaderProfile::id),
                          field("inheritsFrom", &LoaderProfile::inheritsFrom),
                          field("mainClass", &LoaderProfile::mainClass),
                          field("libraries", &LoaderProfile::libraries),
                          field("arguments", &LoaderProfile::arguments),
                          field("minecraftArguments", &LoaderProfile::minecraftArguments)};
    }
    friend bool operator==(const LoaderProfile&, const LoaderProfile&) = default;
};

// One asset file, stored and fetched under its SHA-1 `hash` (not checked here).
struct AssetObject {
    std::string hash;
    std::uint64_t size = 0;

    static constexpr std::string_view json_name = "AssetObject";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("hash", &AssetObject::hash), field("size", &AssetObject::size)};
    }
    friend bool operator==(const AssetObject&, const AssetObject&) = default;
};

// The asset files of one version, by asset name. A name given twice keeps its later entry. Walk the
// map without depending on the order of its entries.
struct AssetIndex {
    std::map<std::string, AssetObject> objects;

    static constexpr std::string_view json_name = "AssetIndex";
    static constexpr auto json_fields() { return std::tuple{json::field("objects", &AssetIndex::objects)}; }
    friend bool operator==(const AssetIndex&, const AssetIndex&) = default;
};

// Whole documents as UTF-8 text.
json::Result<LoaderProfile> read_loader_profile(std::string_view text);
json::Result<AssetIndex> read_asset_index(std::string_view text);

// One entry value of `objects`, where the reader stands.
json::Result<AssetObject> read_asset_object(json::Reader& r);

}  // namespace hadrel
