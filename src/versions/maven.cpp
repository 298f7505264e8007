/*
 * Turns a Maven descriptor into a path inside its repository. library_from_maven builds a download
 * artifact from that path for a library that gives only a repository url, and it returns none
 * whenever maven_path does.
 */
#include "versions/maven.hpp"

#include <algorithm>
#include <string>
#include <string_view>
#include <vector>

#include <fmt/format.h>

namespace hadrel {
namespace {

std::vector<std::string_view> split_colons(std::string_view name) {
    std::vector<std::string_view> parts;
    while (true) {
        const std::size_t colon = name.find(':');
        // With no colon left, find gives npos and substr takes the rest, so the last piece is
        // pushed before returning; "a::b" gives "a", "", "b".
        parts.push_back(name.substr(0, colon));
        if (colon == std::string_view::npos) return parts;
        name.remove_prefix(colon + 1);
    }
}

}  // namespace

std::optional<std::string> maven_path(std::string_view descriptor) {
    std::string_view extension = "jar";
    // The extension is cut off before splitting, so no piece carries it: "g.h:a:1:c@zip" gives
    // "g/h/a/1/a-1-c.zip".
    if (const std::size_t at = descriptor.find('@'); at != std::string_view::npos) {
        extension = descriptor.substr(at + 1);
        descriptor = descriptor.substr(0, at);
    }
    const auto parts = split_colons(descriptor);
    if (parts.size() < 3) return std::nullopt;
    std::string group(parts[0]);
    std::replace(group.begin(), group.end(), '.', '/');
    const std::string_view artifact = parts[1];
    const std::string_view version = parts[2];
    // Pieces after the fourth are ignored.
    const std::string file = parts.size() > 3 ? fmt::format("{}-{}-{}.{}", artifact, version, parts[3], extension)
                                              : fmt::format("{}-{}.{}", artifact, version, extension);
    return fmt::format("{}/{}/{}/{}", group, artifact, version, file);
}

std::optional<DownloadArtifact> library_from_maven(const Library& library) {
    if (!library.url) return std::nullopt;
    auto path = maven_path(library.name);
    if (!path) return std::nullopt;
    DownloadArtifact out;
    out.path = std::move(*path);
    std::string_view base = *library.url;
    while (base.ends_with('/')) base.remove_suffix(1);
    out.url = fmt::format("{}/{}", base, out.path);
    out.sha1 = library.sha1.value_or("");
    out.size = library.size.value_or(0);
    return out;
}

}  // namespace hadrel
