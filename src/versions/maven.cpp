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
        parts.push_back(name.substr(0, colon));
        if (colon == std::string_view::npos) return parts;
        name.remove_prefix(colon + 1);
    }
}

}  // namespace

std::optional<DownloadArtifact> library_from_maven(const Library& library) {
    if (!library.url) return std::nullopt;
    const auto parts = split_colons(library.name);
    if (parts.size() < 3) return std::nullopt;
    std::string group(parts[0]);
    std::replace(group.begin(), group.end(), '.', '/');
    const std::string_view artifact = parts[1];
    const std::string_view version = parts[2];
    const std::string file = parts.size() > 3 ? fmt::format("{}-{}-{}.jar", artifact, version, parts[3])
                                              : fmt::format("{}-{}.jar", artifact, version);
    DownloadArtifact out;
    out.path = fmt::format("{}/{}/{}/{}", group, artifact, version, file);
    std::string_view base = *library.url;
    while (base.ends_with('/')) base.remove_suffix(1);
    out.url = fmt::format("{}/{}", base, out.path);
    out.sha1 = library.sha1.value_or("");
    out.size = library.size.value_or(0);
    return out;
}

}  // namespace hadrel
