// A library's artifact made from its Maven name and repository url.

#include <gtest/gtest.h>

#include "support/record_from_json.hpp"
#include "versions/maven.hpp"

namespace hadrel::testing {
namespace {

// Checks library_from_maven, which makes a download artifact from a library's Maven coordinate and
// repository url, and maven_path, which makes the repository-relative path of a coordinate. kCases
// pairs library JSON, read through record_from_json, with the artifact expected from it. The
// coordinate becomes a group path, then the artifact id, then the version, then an optional dash
// and classifier, and an @ suffix replaces the .jar extension.
struct Case {
    const char* library;
    const char* path;  // nullptr: no artifact
    const char* url;
    const char* sha1;
    std::uint64_t size;
};

// The rows show that trailing url slashes collapse to one joining slash and a fifth coordinate
// part is ignored. sha1 and size come from the library, or else empty and 0. An empty artifact
// part gives an empty file stem, and an empty url leaves the path led by a slash. Fewer than three
// parts, or no url, gives no artifact.
const Case kCases[] = {
    {R"({"name":"net.fabricmc:fabric-loader:0.16.0","url":"https://maven.fabricmc.net//"})",
     "net/fabricmc/fabric-loader/0.16.0/fabric-loader-0.16.0.jar",
     "https://maven.fabricmc.net/net/fabricmc/fabric-loader/0.16.0/fabric-loader-0.16.0.jar", "", 0},
    {R"({"name":"net.fabricmc:fabric-loader:0.16.0:natives-windows","url":"https://m.example"})",
     "net/fabricmc/fabric-loader/0.16.0/fabric-loader-0.16.0-natives-windows.jar",
     "https://m.example/net/fabricmc/fabric-loader/0.16.0/fabric-loader-0.16.0-natives-windows.jar", "", 0},
    {R"({"name":"org.ow2.asm:asm:9.7:c:ignored","url":"https://m/","sha1":"073d7b30","size":125428})",
     "org/ow2/asm/asm/9.7/asm-9.7-c.jar", "https://m/org/ow2/asm/asm/9.7/asm-9.7-c.jar", "073d7b30", 125428},
    {R"({"name":"a::1","url":"https://m"})", "a//1/-1.jar", "https://m/a//1/-1.jar", "", 0},
    {R"({"name":"g:a:1","url":""})", "g/a/1/a-1.jar", "/g/a/1/a-1.jar", "", 0},
    {R"({"name":"de.oceanlabs.mcp:mcp_config:1.21.1:mappings@tsrg","url":"https://m"})",
     "de/oceanlabs/mcp/mcp_config/1.21.1/mcp_config-1.21.1-mappings.tsrg",
     "https://m/de/oceanlabs/mcp/mcp_config/1.21.1/mcp_config-1.21.1-mappings.tsrg", "", 0},
    {R"({"name":"net.neoforged:neoform:1.21.1@zip","url":"https://m"})", "net/neoforged/neoform/1.21.1/neoform-1.21.1.zip",
     "https://m/net/neoforged/neoform/1.21.1/neoform-1.21.1.zip", "", 0},
    {R"({"name":"net.fabricmc:fabric-loader","url":"https://m"})", nullptr, "", "", 0},
    {R"({"name":"net.fabricmc:fabric-loader:0.16.0"})", nullptr, "", "", 0},
};

TEST(LibraryFromMaven, Table) {
    for (const Case& c : kCases) {
        const auto artifact = library_from_maven(record_from_json<Library>(c.library));
        // Rows without an expected path only check that nothing is produced; their url, sha1 and
        // size go unused.
        if (!c.path) {
            EXPECT_FALSE(artifact) << c.library;
            continue;
        }
        ASSERT_TRUE(artifact) << c.library;
        EXPECT_EQ(*artifact, (DownloadArtifact{c.path, c.url, c.sha1, c.size})) << c.library;
    }
}

TEST(MavenPath, ClassifiersAndExtensions) {
    EXPECT_EQ(maven_path("net.minecraft:client:1.21.1-20240808.144430:mappings@txt"),
              "net/minecraft/client/1.21.1-20240808.144430/client-1.21.1-20240808.144430-mappings.txt");
    EXPECT_EQ(maven_path("net.minecraftforge:forge:1.21.1-52.1.16:client"),
              "net/minecraftforge/forge/1.21.1-52.1.16/forge-1.21.1-52.1.16-client.jar");
    EXPECT_EQ(maven_path("net.minecraftforge:binarypatcher:1.1.1:fatjar@jar"),
              "net/minecraftforge/binarypatcher/1.1.1/binarypatcher-1.1.1-fatjar.jar");
    // With only group and artifact there is no version, so no path is produced.
    EXPECT_EQ(maven_path("g:a@zip"), std::nullopt);
}

}  // namespace
}  // namespace hadrel::testing
