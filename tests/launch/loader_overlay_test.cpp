// The merge of a mod loader's profile into a version record.

#include <gtest/gtest.h>

#include "launch/run.hpp"

namespace hadrel {
namespace {

// Makes a library that has only a name, which is all these merges compare.
Library library(std::string name) {
    Library l;
    l.name = std::move(name);
    return l;
}
Argument plain(std::string text) { return Argument{std::move(text)}; }

// Per the expectations, the profile's main class replaces the record's, and each argument list is
// the record's entries followed by the profile's.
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
    // The profile's libraries are appended after the record's. One whose exact name the record
    // already holds (asm 9.6) is skipped. Another version (9.7) is kept, and a duplicate within
    // the profile itself appears twice.
    EXPECT_EQ(names, (std::vector<std::string>{"org.ow2.asm:asm:9.6", "com.google:guava:32", "org.ow2.asm:asm:9.7",
                                               "net.fabricmc:loader:1", "net.fabricmc:loader:1"}));
    EXPECT_EQ(record.arguments->game, (std::vector<Argument>{plain("--username"), plain("--loader")}));
    EXPECT_EQ(record.arguments->jvm, (std::vector<Argument>{plain("-Xss1M"), plain("-Dloader=1")}));
    // A record without old-style arguments takes the profile's.
    EXPECT_EQ(record.minecraftArguments, "--old");
}

// The first half covers a record with old-style text and no argument lists; the second covers a
// profile with neither.
TEST(ApplyLoaderOverlay, OlderRecordsTakeTheProfilesArgumentsAndKeepTheirOwnText) {
    VersionDetails record;
    record.minecraftArguments = "--own";
    LoaderProfile profile;
    profile.mainClass = "Loader";
    profile.arguments = Arguments{{plain("--loader")}, {}};
    profile.minecraftArguments = "--profile";
    apply_loader_overlay(record, profile);
    // A record with no argument lists takes the profile's lists as they are.
    ASSERT_TRUE(record.arguments);
    EXPECT_EQ(record.arguments->game, (std::vector<Argument>{plain("--loader")}));
    // The record's own old-style text is kept and not replaced by the profile's.
    EXPECT_EQ(record.minecraftArguments, "--own");

    VersionDetails untouched;
    untouched.arguments = Arguments{{plain("--a")}, {}};
    LoaderProfile without_arguments;
    without_arguments.mainClass = "M";
    // The profile has no arguments and no old-style text, so the record's lists stay as they were
    // and its old-style text stays unset.
    apply_loader_overlay(untouched, without_arguments);
    EXPECT_EQ(untouched.arguments->game, (std::vector<Argument>{plain("--a")}));
    EXPECT_EQ(untouched.minecraftArguments, std::nullopt);
}

}  // namespace
}  // namespace hadrel
