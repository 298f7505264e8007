/*
 * Reads and writes the vendor's version records through the generic JSON codec, which each
 * record's json_fields table drives. Whole documents go through read_document, while nested
 * records go through read_value at the reader's current position. Version details are written in
 * the pretty layout and version summaries in the compact one. Each nested writer hands its record
 * to that record's Codec at the writer's current level.
 */
#include "versions/manifest.hpp"

namespace hadrel {

json::Result<VersionManifest> read_version_manifest(std::string_view bytes) {
    return json::read_document<VersionManifest>(bytes);
}

json::Result<VersionDetails> read_version_details(std::string_view bytes) {
    return json::read_document<VersionDetails>(bytes);
}

std::string write_version_details(const VersionDetails& details) { return json::write_pretty(details); }

std::string serialize_version_summary(const VersionSummary& summary) { return json::write_compact(summary); }

json::Result<Latest> read_latest(json::Reader& r) { return json::read_value<Latest>(r); }
json::Result<VersionSummary> read_version_summary(json::Reader& r) { return json::read_value<VersionSummary>(r); }
json::Result<Downloads> read_downloads(json::Reader& r) { return json::read_value<Downloads>(r); }
json::Result<AssetIndexRef> read_asset_index_ref(json::Reader& r) { return json::read_value<AssetIndexRef>(r); }
json::Result<JavaVersion> read_java_version(json::Reader& r) { return json::read_value<JavaVersion>(r); }

void serialize_downloads(json::Writer& w, const Downloads& value) { json::Codec<Downloads>::write(w, value); }
void serialize_asset_index_ref(json::Writer& w, const AssetIndexRef& value) {
    json::Codec<AssetIndexRef>::write(w, value);
}
void serialize_java_version(json::Writer& w, const JavaVersion& value) { json::Codec<JavaVersion>::write(w, value); }

}  // namespace hadrel
