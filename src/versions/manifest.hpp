#pragma once
// The game vendor's two version documents: the version manifest (every version offered) and the
// version details (what a launch of one version needs). Keys that the records do not model are
// dropped when read, so the saved copy of the details holds exactly what the record holds.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <vector>

#include "json/json.hpp"
#include "versions/record_parts.hpp"

namespace hadrel {

// The vendor's newest ids; read and checked, but not used.
struct Latest {
    std::string release;
    std::string snapshot;

    static constexpr std::string_view json_name = "Latest";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("release", &Latest::release), field("snapshot", &Latest::snapshot)};
    }
    friend bool operator==(const Latest&, const Latest&) = default;
};

// One version of the manifest.
struct VersionSummary {
    std::string id;
    std::string type;  // "release", "snapshot", ...
    std::string url;   // the version's details document
    std::string time;
    std::string releaseTime;

    static constexpr std::string_view json_name = "VersionSummary";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("id", &VersionSummary::id), field("type", &VersionSummary::type),
                          field("url", &VersionSummary::url), field("time", &VersionSummary::time),
                          field("releaseTime", &VersionSummary::releaseTime)};
    }
    friend bool operator==(const VersionSummary&, const VersionSummary&) = default;
};

struct VersionManifest {
    Latest latest;
    std::vector<VersionSummary> versions;  // in the vendor's order

    static constexpr std::string_view json_name = "VersionManifest";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("latest", &VersionManifest::latest), field("versions", &VersionManifest::versions)};
    }
    friend bool operator==(const VersionManifest&, const VersionManifest&) = default;
};

// The version's own downloads.
struct Downloads {
    DownloadArtifact client;

    static constexpr std::string_view json_name = "Downloads";
    static constexpr auto json_fields() { return std::tuple{json::field("client", &Downloads::client)}; }
    friend bool operator==(const Downloads&, const Downloads&) = default;
};

// Where the version's asset index is. The launch stores the index as "{id}.json".
struct AssetIndexRef {
    std::string id;
    std::string sha1;
    std::uint64_t size = 0;
    std::string url;
    std::optional<std::uint64_t> totalSize;

    static constexpr std::string_view json_name = "AssetIndexRef";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("id", &AssetIndexRef::id), field("sha1", &AssetIndexRef::sha1),
                          field("size", &AssetIndexRef::size), field("url", &AssetIndexRef::url),
                          field("totalSize", &AssetIndexRef::totalSize)};
    }
    friend bool operator==(const AssetIndexRef&, const AssetIndexRef&) = default;
};

// The Java runtime the version asks for.
struct JavaVersion {
    std::uint32_t majorVersion = 0;
    std::optional<std::string> component;

    static constexpr std::string_view json_name = "JavaVersion";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("majorVersion", &JavaVersion::majorVersion),
                          field("component", &JavaVersion::component)};
    }
    friend bool operator==(const JavaVersion&, const JavaVersion&) = default;
};

// Everything about one version that a launch needs. Newer versions carry `arguments`, older ones
// `minecraftArguments` (one space-separated text); a record may carry neither.
struct VersionDetails {
    std::string id;
    std::string mainClass;
    std::optional<Arguments> arguments;
    std::optional<std::string> minecraftArguments;
    std::vector<Library> libraries;
    Downloads downloads;
    AssetIndexRef assetIndex;
    std::optional<JavaVersion> javaVersion;

    static constexpr std::string_view json_name = "VersionDetails";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("id", &VersionDetails::id),
                          field("mainClass", &VersionDetails::mainClass),
                          field("arguments", &VersionDetails::arguments),
                          field("minecraftArguments", &VersionDetails::minecraftArguments),
                          field("libraries", &VersionDetails::libraries),
                          field("downloads", &VersionDetails::downloads),
                          field("assetIndex", &VersionDetails::assetIndex),
                          field("javaVersion", &VersionDetails::javaVersion)};
    }
    friend bool operator==(const VersionDetails&, const VersionDetails&) = default;
};

// Whole documents, given as bytes (HTTP response bodies): a string that is not valid UTF-8 fails.
json::Result<VersionManifest> read_version_manifest(std::string_view bytes);
json::Result<VersionDetails> read_version_details(std::string_view bytes);

// The details in the pretty layout, as the bytes of the saved version file: only the modelled
// keys, absent optional fields as null. Never fails.
std::string write_version_details(const VersionDetails& details);
// One summary in the compact layout (an element of the version list reply). Never fails.
std::string serialize_version_summary(const VersionSummary& summary);

// Readers of the nested records, one record where the reader stands.
json::Result<Latest> read_latest(json::Reader& r);
json::Result<VersionSummary> read_version_summary(json::Reader& r);
json::Result<Downloads> read_downloads(json::Reader& r);
json::Result<AssetIndexRef> read_asset_index_ref(json::Reader& r);
json::Result<JavaVersion> read_java_version(json::Reader& r);

// Writers of the nested records, into the output being written at its current level.
void serialize_downloads(json::Writer& w, const Downloads& value);
void serialize_asset_index_ref(json::Writer& w, const AssetIndexRef& value);
void serialize_java_version(json::Writer& w, const JavaVersion& value);

}  // namespace hadrel
