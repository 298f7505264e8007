#pragma once
// The page's built files, carried inside the program and looked up by their URL path. Nothing
// here reads the file system.

#include <optional>
#include <span>
#include <string_view>

namespace hadrel::shell {

struct EmbeddedFile {
    std::string_view path;  // "/index.html", "/assets/index-1a2b3c.js"
    std::string_view mime_type;
    std::span<const unsigned char> bytes;
};

class AssetTable {
public:
    explicit AssetTable(std::span<const EmbeddedFile> files) : files_(files) {}

    // The file at exactly this path ("/" is "/index.html"); nothing for any other path.
    std::optional<EmbeddedFile> find(std::string_view path) const;

private:
    std::span<const EmbeddedFile> files_;
};

// The files of the page built into this program (a generated source).
std::span<const EmbeddedFile> embedded_page_files();

}  // namespace hadrel::shell
