// The download plan of a version: downloads, class path and natives from the record's libraries.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/path_text.hpp"
#include "instances/instance_store.hpp"
#include "launch/download_plan.hpp"
#include "support/native_paths.hpp"
#include "support/record_from_json.hpp"
#include "support/version_fixtures.hpp"

namespace hadrel::testing {
namespace {

using Texts = std::vector<std::string>;

const std::filesystem::path kVersionDir = native_path("/mc/versions/1.0");
const std::filesystem::path kLibraries = native_path("/mc/libraries");
const std::filesystem::path kIndexes = native_path("/mc/assets/indexes");

VersionDetails record_with_libraries(const std::string& libraries_json, const std::string& id = "1.0",
                                     const std::string& index_id = "17") {
    return record_from_json<VersionDetails>(
        R"({"id":")" + id + R"(","mainClass":"M","libraries":)" + libraries_json +
        R"(,"downloads":{"client":{"url":"https://c/client.jar","sha1":"c1","size":10}},)"
        R"("assetIndex":{"id":")" +
        index_id + R"(","sha1":"i1","size":5,"url":"https://m/17.json"}})");
}

DownloadPlan plan_for(const std::string& libraries_json) {
    return build_download_plan(record_with_libraries(libraries_json), kVersionDir, kLibraries, kIndexes,
                               host::kWindows);
}

// Each library item as "name <- url [sha1] size", the client and the asset index left out.
Texts library_items(const DownloadPlan& plan) {
    Texts out;
    for (const DownloadItem& item : plan.downloads) {
        if (item.path.parent_path() == kVersionDir || item.path.parent_path() == kIndexes) continue;
        EXPECT_EQ(path_text(item.path), native_path_text(path_text(kLibraries / item.name)));
        out.push_back(item.name + " <- " + item.url + " [" + item.sha1 + "] " + std::to_string(item.size));
    }
    return out;
}

// The class path without the client jar.
Texts library_classpath(const DownloadPlan& plan) {
    EXPECT_FALSE(plan.classpath.empty());
    return plan.classpath.empty() ? Texts{} : Texts(plan.classpath.begin() + 1, plan.classpath.end());
}

Texts natives(const DownloadPlan& plan) {
    Texts out;
    for (const auto& path : plan.natives) out.push_back(path_text(path));
    return out;
}

std::string json_text(const std::string& text) {
    std::string out;
    for (char c : text) out += c == '\\' ? std::string("\\\\") : std::string(1, c);
    return out;
}

std::string artifact(const std::string& path, const std::string& sha1 = "ab") {
    const std::string p = json_text(path);
    return R"({"path":")" + p + R"(","url":"https://l/)" + p + R"(","sha1":")" + sha1 + R"(","size":1})";
}

std::string library(const std::string& name, const std::string& rest) {
    return R"({"name":")" + name + "\"" + (rest.empty() ? "" : "," + rest) + "}";
}

std::string with_artifact(const std::string& name, const std::string& path, const std::string& more = "") {
    return library(name, R"("downloads":{"artifact":)" + artifact(path) + "}" + (more.empty() ? "" : "," + more));
}

TEST(DownloadPlan, VendorRecordOnWindows) {
    const auto details = record_from_json<VersionDetails>(kVersionWithArguments);
    const DownloadPlan plan =
        build_download_plan(details, native_path("/mc/versions/1.21.1"), kLibraries, kIndexes, host::kWindows);

    ASSERT_EQ(plan.downloads.size(), 4u);
    const DownloadItem& client = plan.downloads[0];
    EXPECT_EQ(client.url, "https://piston-data.mojang.com/v1/objects/30c7/client.jar");
    EXPECT_EQ(client.path, native_path("/mc/versions/1.21.1/1.21.1.jar"));
    EXPECT_EQ(client.sha1, "30c73b1c5da787909b2f73340419fdf13b9def88");
    EXPECT_EQ(client.name, "1.21.1.jar");
    EXPECT_EQ(client.size, 26836906u);
    const DownloadItem& index = plan.downloads[3];
    EXPECT_EQ(index.url, "https://piston-meta.mojang.com/v1/packages/fab1/17.json");
    EXPECT_EQ(index.path, native_path("/mc/assets/indexes/17.json"));
    EXPECT_EQ(index.sha1, "fab15439bdef669e389e25e815eee8f1b2aa915e");
    EXPECT_EQ(index.name, "17.json");
    EXPECT_EQ(index.size, 447033u);

    EXPECT_EQ(plan.classpath, native_path_texts({"/mc/versions/1.21.1/1.21.1.jar",
                                                 "/mc/libraries/com/mojang/blocklist/1.0.10/blocklist-1.0.10.jar",
                                                 "/mc/libraries/org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar"}));
    EXPECT_EQ(natives(plan),
              native_path_texts({"/mc/libraries/org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-windows.jar"}));
    EXPECT_TRUE(plan.unverified.empty());

    // The Linux build leaves the Windows natives out.
    const DownloadPlan on_linux = build_download_plan(details, "/v", kLibraries, kIndexes, host::kLinux);
    EXPECT_EQ(on_linux.downloads.size(), 3u);
    EXPECT_TRUE(on_linux.natives.empty());
}

TEST(DownloadPlan, LibrariesByTheirRules) {
    struct Case {
        const char* what;
        std::string rules;  // empty: no `rules` key
        bool included;
    };
    const Case cases[] = {
        {"no rules", "", true},
        {"empty rules", "[]", false},
        {"allow", R"([{"action":"allow"}])", true},
        {"allow, then disallow windows", R"([{"action":"allow"},{"action":"disallow","os":{"name":"windows"}}])",
         false},
        {"disallow osx alone", R"([{"action":"disallow","os":{"name":"osx"}}])", false},
        {"allow osx alone", R"([{"action":"allow","os":{"name":"osx"}}])", false},
        {"allow, then an unknown action", R"([{"action":"allow"},{"action":"skip"}])", true},
        {"an unknown action alone", R"([{"action":"skip"}])", false},
    };
    for (const Case& c : cases) {
        const std::string more = c.rules.empty() ? "" : "\"rules\":" + c.rules;
        const DownloadPlan plan = plan_for("[" + with_artifact("g:a:1", "g/a/1/a-1.jar", more) + "]");
        EXPECT_EQ(library_items(plan).size(), c.included ? 1u : 0u) << c.what;
        EXPECT_EQ(library_classpath(plan).size(), c.included ? 1u : 0u) << c.what;
    }
}

// The 26.2 record: every natives jar its rules allow is on the class path in record order (the game
// extracts its libraries from there); the platform's own jar alone is also unpacked.
TEST(DownloadPlan, NativesJarsOnTheClassPathAndThePlatformsOwnUnpacked) {
    const auto details = record_from_json<VersionDetails>(kRecord262);
    struct Case {
        const host::TargetPlatform* platform;
        Texts classpath;  // below the libraries folder
        Texts natives;
    };
    const std::string lwjgl = "/mc/libraries/org/lwjgl/lwjgl/3.4.1/lwjgl-3.4.1";
    const Case cases[] = {
        {&host::kLinux, {lwjgl + ".jar", lwjgl + "-natives-linux.jar"}, {lwjgl + "-natives-linux.jar"}},
        {&host::kWindows,
         {lwjgl + ".jar", lwjgl + "-natives-windows.jar", lwjgl + "-natives-windows-arm64.jar",
          lwjgl + "-natives-windows-x86.jar"},
         {lwjgl + "-natives-windows.jar"}},
    };
    for (const Case& c : cases) {
        const DownloadPlan plan =
            build_download_plan(details, native_path("/mc/versions/26.2"), kLibraries, kIndexes, *c.platform);
        EXPECT_EQ(library_classpath(plan), native_path_texts(c.classpath)) << c.platform->os_name;
        EXPECT_EQ(natives(plan), native_path_texts(c.natives)) << c.platform->os_name;
        // One download per file, the client and the asset index besides.
        EXPECT_EQ(plan.downloads.size(), c.classpath.size() + 2) << c.platform->os_name;
    }

    // Only the exact classifier of the platform is unpacked.
    const DownloadPlan plan =
        plan_for("[" + with_artifact("org.lwjgl:lwjgl:3.3.3:natives-windows", "n/lwjgl-natives-windows.jar") + "," +
                 with_artifact("org.lwjgl:lwjgl:3.3.3:natives-windows-x86", "n/lwjgl-natives-windows-x86.jar",
                               R"("rules":[{"action":"allow","os":{"name":"windows"}}])") +
                 "," + with_artifact("org.lwjgl:lwjgl:3.3.3:natives-Windows", "n/lwjgl-natives-Windows.jar") + "]");
    EXPECT_EQ(natives(plan), native_path_texts({"/mc/libraries/n/lwjgl-natives-windows.jar"}));
    EXPECT_EQ(library_classpath(plan), native_path_texts({"/mc/libraries/n/lwjgl-natives-windows.jar",
                                                          "/mc/libraries/n/lwjgl-natives-windows-x86.jar",
                                                          "/mc/libraries/n/lwjgl-natives-Windows.jar"}));
    EXPECT_EQ(library_items(plan).size(), 3u);
}

TEST(DownloadPlan, RepositoryLibrariesAreMarkedForTheirDigest) {
    const DownloadPlan plan =
        plan_for("[" + library("net.fabricmc:fabric-loader:0.16.0", R"("url":"https://maven.fabricmc.net//")") + "," +
                 library("org.ow2.asm:asm:9.7", R"("url":"https://maven.fabricmc.net/","sha1":"073d","size":125428)") +
                 "," + library("net.fabricmc:fabric-loader:0.16.0:natives-windows", R"("url":"https://m")") + "," +
                 library("only:two", R"("url":"https://m")") + "," + library("g:no-url:1", "") + "," +
                 R"({"name":"g:empty-sha1:1","downloads":{"artifact":)" + artifact("g/e/1/e-1.jar", "") + "}}]");
    EXPECT_EQ(library_items(plan),
              (Texts{"net/fabricmc/fabric-loader/0.16.0/fabric-loader-0.16.0.jar <- "
                     "https://maven.fabricmc.net/net/fabricmc/fabric-loader/0.16.0/fabric-loader-0.16.0.jar [] 0",
                     "org/ow2/asm/asm/9.7/asm-9.7.jar <- https://maven.fabricmc.net/org/ow2/asm/asm/9.7/asm-9.7.jar "
                     "[073d] 125428",
                     "net/fabricmc/fabric-loader/0.16.0/fabric-loader-0.16.0-natives-windows.jar <- "
                     "https://m/net/fabricmc/fabric-loader/0.16.0/fabric-loader-0.16.0-natives-windows.jar [] 0",
                     "g/e/1/e-1.jar <- https://l/g/e/1/e-1.jar [] 1"}));
    EXPECT_EQ(natives(plan),
              native_path_texts(
                  {"/mc/libraries/net/fabricmc/fabric-loader/0.16.0/fabric-loader-0.16.0-natives-windows.jar"}));
    // Positions in the download list (the client is 0), with the library that names them.
    std::vector<std::string> unverified;
    for (const auto& u : plan.unverified) unverified.push_back(std::to_string(u.item) + " " + u.library);
    EXPECT_EQ(unverified, (Texts{"1 net.fabricmc:fabric-loader:0.16.0", "3 net.fabricmc:fabric-loader:0.16.0:natives-windows",
                                 "4 g:empty-sha1:1"}));
}

TEST(DownloadPlan, OldStyleNativesMaps) {
    const std::string classifiers = R"("downloads":{"classifiers":{"natives-windows-64":)" + artifact("p/w64.jar") +
                                    R"(,"natives-linux":)" + artifact("p/linux.jar") + R"(,"natives-osx":)" +
                                    artifact("p/osx.jar") + "}}";
    struct Case {
        const char* what;
        std::string natives_map;
        Texts expected;
    };
    const Case cases[] = {
        {"windows entry with ${arch}",
         R"({"windows":"natives-windows-${arch}","linux":"natives-linux"})",
         {"/mc/libraries/p/w64.jar"}},
        {"linux and osx only", R"({"linux":"natives-linux","osx":"natives-osx"})", {"/mc/libraries/p/linux.jar"}},
        {"osx only", R"({"osx":"natives-osx"})", {}},
        {"classifier not listed", R"({"windows":"natives-windows"})", {}},
        {"empty map", R"({})", {}},
    };
    for (const Case& c : cases) {
        const DownloadPlan plan = plan_for("[" + library("g:a:1", classifiers + ",\"natives\":" + c.natives_map) + "]");
        EXPECT_EQ(natives(plan), native_path_texts(c.expected)) << c.what;
        EXPECT_EQ(library_items(plan).size(), c.expected.size()) << c.what;
        EXPECT_TRUE(library_classpath(plan).empty()) << c.what;
    }
}

TEST(DownloadPlan, OneDownloadPerTarget) {
    const DownloadPlan plan =
        plan_for("[" + with_artifact("g:a:1", "g/a/1/a-1.jar") + "," + library("g:a:1", R"("url":"https://other/")") +
                 "," + with_artifact("g:a:1:natives-windows", "g/a/1/a-1.jar") + "]");
    EXPECT_EQ(library_items(plan), Texts{"g/a/1/a-1.jar <- https://l/g/a/1/a-1.jar [ab] 1"});
    EXPECT_EQ(library_classpath(plan), native_path_texts({"/mc/libraries/g/a/1/a-1.jar", "/mc/libraries/g/a/1/a-1.jar",
                                                          "/mc/libraries/g/a/1/a-1.jar"}));
    EXPECT_EQ(natives(plan), native_path_texts({"/mc/libraries/g/a/1/a-1.jar"}));
    // The download step's count: distinct targets plus the asset index.
    EXPECT_EQ(plan.downloads.size(), 3u);
}

TEST(DownloadPlan, PathsThatWouldLeaveTheirFolderAddNothing) {
    for (const char* path :
         {"../evil.jar", "g/../../evil.jar", "/abs/evil.jar", "\\\\server\\share\\evil.jar", "C:/evil.jar",
          "C:evil.jar", "g/file.jar:stream", "g\\..\\..\\evil.jar", "", "g/CON.jar"}) {
        // A repository url too: the refused artifact is not replaced by the Maven path.
        const std::string lib = R"({"name":"g:a:1","url":"https://m/","downloads":{"artifact":)" + artifact(path) +
                                R"(,"classifiers":{"natives-windows":)" + artifact(path) +
                                R"(}},"natives":{"windows":"natives-windows"}})";
        const DownloadPlan plan = plan_for("[" + lib + "]");
        EXPECT_TRUE(library_items(plan).empty()) << path;
        EXPECT_TRUE(library_classpath(plan).empty()) << path;
        EXPECT_TRUE(plan.natives.empty()) << path;
        // Each refused file is named for the log: the artifact, then the old-style natives one.
        const std::string text = fmt::format("Библиотека g:a:1 пропущена: недопустимый путь «{}»", path);
        EXPECT_EQ(plan.skipped, (std::vector<std::string>{text, text})) << path;
    }
    const DownloadPlan maven = plan_for("[" + library("g:..:1", R"("url":"https://m/")") + "," +
                                        library("..:a:1", R"("url":"https://m/")") + "]");
    EXPECT_TRUE(library_items(maven).empty());
    EXPECT_EQ(maven.skipped,
              (std::vector<std::string>{"Библиотека g:..:1 пропущена: недопустимый путь «g/../1/..-1.jar»",
                                        "Библиотека ..:a:1 пропущена: недопустимый путь «///a/1/a-1.jar»"}));
}

TEST(DownloadPlan, RecordIdsThatAreNoPlainFileName) {
    for (const char* id : {"../1.0", "a/b", "C:x", "CON"}) {
        const DownloadPlan plan =
            build_download_plan(record_with_libraries("[]", id, id), kVersionDir, kLibraries, kIndexes, host::kWindows);
        EXPECT_TRUE(plan.downloads.empty()) << id;
        EXPECT_TRUE(plan.classpath.empty()) << id;
    }
}

}  // namespace
}  // namespace hadrel::testing
