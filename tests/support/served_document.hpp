#pragma once
// A document cut from a real one (a vendor's version record, a loader's profile) served by the
// test's loopback server: each library artifact, the client and the asset index get the address,
// SHA-1 and size of the bytes the test serves for them, and every other key stays as written, in
// its order.

#include <functional>
#include <map>
#include <string>
#include <string_view>

#include <gtest/gtest.h>

#include "host/sha1.hpp"
#include "json/json.hpp"
#include "support/archive_maker.hpp"
#include "support/fake_server.hpp"

namespace hadrel::testing {

inline json::Value* member(json::Value& object, std::string_view key) {
    auto* members = std::get_if<json::Object>(&object.data);
    if (!members) return nullptr;
    for (auto& [name, value] : *members)
        if (name == key) return &value;
    return nullptr;
}

// A small jar of its own for each library file: a manifest and one entry naming the file.
inline std::string plain_library_jar(const std::string& path) {
    return make_archive(ArchiveFormat::zip_deflated, {folder_entry("META-INF/"),
                                                      file_entry("META-INF/MANIFEST.MF", "Manifest-Version: 1.0\r\n\r\n"),
                                                      file_entry("library.txt", path)});
}

class ServedDocument {
public:
    // `files` holds the bytes for some artifact paths; any other library gets plain_library_jar,
    // made once per path.
    ServedDocument(FakeServer& server, std::map<std::string, std::string> files = {})
        : server_(server), files_(std::move(files)) {}

    // The document with its files served at "/served/{path}".
    std::string serve(std::string_view text) {
        auto document = json::parse_value(text);
        EXPECT_TRUE(document) << "the fixture reads as JSON";
        if (!document) return "";
        json::Value& root = *document;
        if (json::Value* libraries = member(root, "libraries"))
            if (auto* list = std::get_if<json::Array>(&libraries->data))
                for (json::Value& library : *list)
                    if (json::Value* downloads = member(library, "downloads"))
                        if (json::Value* artifact = member(*downloads, "artifact")) serve_artifact(*artifact);
        if (json::Value* downloads = member(root, "downloads"))
            if (json::Value* client = member(*downloads, "client")) serve_file(*client, "client.jar", client_jar);
        if (json::Value* index = member(root, "assetIndex")) serve_file(*index, "asset-index.json", asset_index);
        return json::write_compact(root);
    }

    std::string client_jar;
    std::string asset_index = R"({"objects":{}})";

private:
    void serve_artifact(json::Value& artifact) {
        const json::Value* path = artifact.find("path");
        const std::string name = path && path->as_string() ? *path->as_string() : "";
        // One file per path, also when several documents name it.
        auto given = files_.find(name);
        if (given == files_.end()) given = files_.emplace(name, plain_library_jar(name)).first;
        serve_file(artifact, name, given->second);
    }

    void serve_file(json::Value& entry, const std::string& name, const std::string& bytes) {
        const std::string at = "/served/" + name;
        server_.on(at, {.body = bytes});
        if (json::Value* url = member(entry, "url")) *url = json::Value(server_.url(at));
        if (json::Value* sha1 = member(entry, "sha1")) *sha1 = json::Value(bytes_sha1_hex(bytes));
        if (json::Value* size = member(entry, "size")) *size = json::Value(std::uint64_t{bytes.size()});
    }

    FakeServer& server_;
    std::map<std::string, std::string> files_;
};

}  // namespace hadrel::testing
