// The merge of a mod loader's profile into a version record.

#include <gtest/gtest.h>

#include <algorithm>

#include "launch/download_plan.hpp"
#include "support/record_from_json.hpp"
#include "support/version_fixtures.hpp"
#include "versions/loader_overlay.hpp"

namespace hadrel {
namespace {

Library library(std::string name) {
    Library l;
    l.name = std::move(name);
    return l;
}
Argument plain(std::string text) { return Argument{std::move(text)}; }

TEST(ApplyLoaderOverlay, MergesMainClassLibrariesAndArguments) {
    VersionDetails record;
    record.mainClass = "net.minecraft.client.main.Main";
    record.libraries = {library("org.ow2.asm:asm:9.6"), library("com.google:guava:32")};
    record.arguments = Arguments{{plain("--username")}, {plain("-Xss1M")}};
    LoaderProfile profile;
    profile.mainClass = "net.fabricmc.loader.impl.launch.knot.KnotClient";
    profile.libraries = {library("org.ow2.asm:asm:9.6"), library("org.ow2.asm:asm:9.7"), library("net.fabricmc:loader:1"),
                         library("net.fabricmc:loader:1")};
    profile.arguments = Arguments{{plain("--loader")}, {plain("-Dloader=1")}};
    profile.minecraftArguments = "--old";

    apply_loader_overlay(record, profile);
    EXPECT_EQ(record.mainClass, profile.mainClass);
    std::vector<std::string> names;
    for (const auto& l : record.libraries) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{"org.ow2.asm:asm:9.6", "com.google:guava:32", "org.ow2.asm:asm:9.7",
                                               "net.fabricmc:loader:1", "net.fabricmc:loader:1"}));
    EXPECT_EQ(record.arguments->game, (std::vector<Argument>{plain("--username"), plain("--loader")}));
    EXPECT_EQ(record.arguments->jvm, (std::vector<Argument>{plain("-Xss1M"), plain("-Dloader=1")}));
    // A record without old-style arguments takes the profile's.
    EXPECT_EQ(record.minecraftArguments, "--old");
}

TEST(ApplyLoaderOverlay, OlderRecordsTakeTheProfilesArgumentsAndKeepTheirOwnText) {
    VersionDetails record;
    record.minecraftArguments = "--own";
    LoaderProfile profile;
    profile.mainClass = "Loader";
    profile.arguments = Arguments{{plain("--loader")}, {}};
    profile.minecraftArguments = "--profile";
    apply_loader_overlay(record, profile);
    ASSERT_TRUE(record.arguments);
    EXPECT_EQ(record.arguments->game, (std::vector<Argument>{plain("--loader")}));
    EXPECT_EQ(record.minecraftArguments, "--own");

    VersionDetails untouched;
    untouched.arguments = Arguments{{plain("--a")}, {}};
    LoaderProfile without_arguments;
    without_arguments.mainClass = "M";
    apply_loader_overlay(untouched, without_arguments);
    EXPECT_EQ(untouched.arguments->game, (std::vector<Argument>{plain("--a")}));
    EXPECT_EQ(untouched.minecraftArguments, std::nullopt);
}


// The real 1.21.4 record with the real Fabric profile: the game's ASM 9.6 gives way to the loader's
// 9.7.1, which alone reaches the downloads and the class path; the rest keeps its order.
TEST(ApplyLoaderOverlay, TheLoadersVersionOfALibraryReplacesTheGames) {
    auto record = testing::record_from_json<VersionDetails>(testing::kRecord1214);
    const auto profile = read_loader_profile(testing::kFabricProfile1214);
    ASSERT_TRUE(profile) << profile.error().display();
    apply_loader_overlay(record, *profile);

    std::vector<std::string> names;
    for (const auto& l : record.libraries) names.push_back(l.name);
    EXPECT_EQ(names, (std::vector<std::string>{
                         "ca.weblite:java-objc-bridge:1.1", "com.google.code.gson:gson:2.11.0", "org.lwjgl:lwjgl:3.3.3",
                         "org.lwjgl:lwjgl:3.3.3:natives-linux", "org.lwjgl:lwjgl:3.3.3:natives-windows",
                         "org.slf4j:slf4j-api:2.0.16", "org.ow2.asm:asm:9.7.1", "org.ow2.asm:asm-tree:9.7.1",
                         "net.fabricmc:sponge-mixin:0.15.4+mixin.0.8.7", "net.fabricmc:intermediary:1.21.4",
                         "net.fabricmc:fabric-loader:0.16.9"}));

    const DownloadPlan plan = build_download_plan(record, "/mc/versions/1.21.4", "/mc/libraries",
                                                  "/mc/assets/indexes", host::kLinux);
    const auto mentions = [](const auto& texts, std::string_view part) {
        return std::count_if(texts.begin(), texts.end(),
                             [&](const auto& t) { return std::string(t).find(part) != std::string::npos; });
    };
    std::vector<std::string> urls;
    for (const auto& item : plan.downloads) urls.push_back(item.url);
    EXPECT_EQ(mentions(plan.classpath, "asm-9.6.jar"), 0);
    EXPECT_EQ(mentions(urls, "/asm-9.6.jar"), 0);
    EXPECT_EQ(mentions(plan.classpath, "asm-9.7.1.jar"), 1);
    EXPECT_EQ(mentions(urls, "https://maven.fabricmc.net/org/ow2/asm/asm/9.7.1/asm-9.7.1.jar"), 1);
    EXPECT_EQ(mentions(plan.classpath, "asm-tree-9.7.1.jar"), 1);
}

// The real NeoForge 20.4 profile over the 1.20.4 record: its "@jar" names replace the game's guava,
// gson, commons-io and slf4j-api, so each reaches the class path once.
TEST(ApplyLoaderOverlay, ExplicitJarExtensionsReplaceTheGamesLibraries) {
    auto record = testing::record_from_json<VersionDetails>(testing::kRecord1204);
    const auto profile = read_loader_profile(testing::kNeoForgeProfile204);
    ASSERT_TRUE(profile) << profile.error().display();
    apply_loader_overlay(record, *profile);

    const DownloadPlan plan = build_download_plan(record, "/mc/versions/1.20.4", "/mc/libraries",
                                                  "/mc/assets/indexes", host::kLinux);
    const auto mentions = [&](std::string_view part) {
        return std::ranges::count_if(plan.classpath,
                                     [&](const std::string& entry) { return entry.find(part) != std::string::npos; });
    };
    for (const char* library : {"guava-", "gson-", "commons-io-", "slf4j-api-"}) EXPECT_EQ(mentions(library), 1) << library;
    EXPECT_EQ(mentions("guava-31.1-jre.jar"), 1);
}

// What counts as the same library: group, artifact, classifier and extension ("@jar" or none); any
// version.
TEST(ApplyLoaderOverlay, SameLibraryIsGroupArtifactAndClassifier) {
    struct Case {
        std::vector<std::string> game;
        std::vector<std::string> loader;
        std::vector<std::string> merged;
    };
    const Case cases[] = {
        // Another version, older or newer, goes.
        {{"org.ow2.asm:asm:9.6", "a:b:1"}, {"org.ow2.asm:asm:9.7.1"}, {"a:b:1", "org.ow2.asm:asm:9.7.1"}},
        {{"org.ow2.asm:asm:9.8"}, {"org.ow2.asm:asm:9.7.1"}, {"org.ow2.asm:asm:9.7.1"}},
        // The very same name keeps the record's entry where it is.
        {{"org.ow2.asm:asm:9.6", "a:b:1"}, {"org.ow2.asm:asm:9.6"}, {"org.ow2.asm:asm:9.6", "a:b:1"}},
        // A classifier makes another library, both ways.
        {{"org.lwjgl:lwjgl:3.3.3", "org.lwjgl:lwjgl:3.3.3:natives-linux"},
         {"org.lwjgl:lwjgl:3.3.4"},
         {"org.lwjgl:lwjgl:3.3.3:natives-linux", "org.lwjgl:lwjgl:3.3.4"}},
        {{"org.lwjgl:lwjgl:3.3.3", "org.lwjgl:lwjgl:3.3.3:natives-linux"},
         {"org.lwjgl:lwjgl:3.3.4:natives-linux"},
         {"org.lwjgl:lwjgl:3.3.3", "org.lwjgl:lwjgl:3.3.4:natives-linux"}},
        {{"g:a:1@zip", "g:a:1"}, {"g:a:2"}, {"g:a:1@zip", "g:a:2"}},
        // "@jar" is what a name without an extension means, both ways.
        {{"com.google.guava:guava:32.1.2-jre", "a:b:1"},
         {"com.google.guava:guava:31.1-jre@jar"},
         {"a:b:1", "com.google.guava:guava:31.1-jre@jar"}},
        {{"g:a:1@jar", "g:a:1:api"}, {"g:a:2"}, {"g:a:1:api", "g:a:2"}},
        {{"g:a:1"}, {"g:a:1@jar"}, {"g:a:1@jar"}},
        {{"g:a:1:api@zip"}, {"g:a:2:api@jar"}, {"g:a:1:api@zip", "g:a:2:api@jar"}},
        // Every entry of the record with that library goes, and only the artifact counts, not its prefix.
        {{"g:a:1", "g:ab:1", "g:a:1"}, {"g:a:2"}, {"g:ab:1", "g:a:2"}},
        // Names of fewer parts stand for themselves.
        {{"g:a", "g"}, {"g:b", "g"}, {"g:a", "g", "g:b"}},
    };
    for (const Case& c : cases) {
        VersionDetails record;
        for (const auto& n : c.game) record.libraries.push_back(library(n));
        LoaderProfile profile;
        for (const auto& n : c.loader) profile.libraries.push_back(library(n));
        apply_loader_overlay(record, profile);
        std::vector<std::string> names;
        for (const auto& l : record.libraries) names.push_back(l.name);
        EXPECT_EQ(names, c.merged) << ::testing::PrintToString(c.game);
    }
}

}  // namespace
}  // namespace hadrel
