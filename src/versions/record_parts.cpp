#include "versions/record_parts.hpp"

namespace hadrel {

std::vector<std::string> ArgumentValue::texts() const {
    if (const auto* one = std::get_if<std::string>(&form)) return {*one};
    return std::get<std::vector<std::string>>(form);
}

json::Result<Arguments> read_arguments(json::Reader& r) { return json::read_value<Arguments>(r); }
json::Result<Argument> read_argument(json::Reader& r) { return json::read_value<Argument>(r); }
json::Result<ArgumentValue> read_argument_value(json::Reader& r) { return json::read_value<ArgumentValue>(r); }
json::Result<Rule> read_rule(json::Reader& r) { return json::read_value<Rule>(r); }
json::Result<OsRule> read_os_rule(json::Reader& r) { return json::read_value<OsRule>(r); }
json::Result<Library> read_library(json::Reader& r) { return json::read_value<Library>(r); }
json::Result<LibraryDownloads> read_library_downloads(json::Reader& r) {
    return json::read_value<LibraryDownloads>(r);
}
json::Result<DownloadArtifact> read_download_artifact(json::Reader& r) {
    return json::read_value<DownloadArtifact>(r);
}

void serialize_arguments(json::Writer& w, const Arguments& value) { json::Codec<Arguments>::write(w, value); }
void serialize_argument(json::Writer& w, const Argument& value) { json::Codec<Argument>::write(w, value); }
void serialize_rule(json::Writer& w, const Rule& value) { json::Codec<Rule>::write(w, value); }
void serialize_os_rule(json::Writer& w, const OsRule& value) { json::Codec<OsRule>::write(w, value); }
void serialize_library(json::Writer& w, const Library& value) { json::Codec<Library>::write(w, value); }
void serialize_library_downloads(json::Writer& w, const LibraryDownloads& value) {
    json::Codec<LibraryDownloads>::write(w, value);
}
void serialize_download_artifact(json::Writer& w, const DownloadArtifact& value) {
    json::Codec<DownloadArtifact>::write(w, value);
}

}  // namespace hadrel
