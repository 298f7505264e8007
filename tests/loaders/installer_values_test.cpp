// The texts of an installer's steps: tokens, literals, escapes, library descriptors, the
// manifest's Main-Class, and the install profile as the real installers write it.

#include <gtest/gtest.h>

#include "host/path_text.hpp"
#include "loaders/install_profile.hpp"
#include "loaders/installer_values.hpp"
#include "support/native_paths.hpp"

namespace hadrel::testing {
namespace {

// Checks the text steps applied to an installer profile before any step runs.
// replace_installer_tokens fills each {KEY} from an InstallerValues table, and
// resolve_installer_argument also turns a whole bracketed Maven descriptor into a path under the
// libraries folder. manifest_main_class reads a jar manifest, and read_install_profile parses the
// profile JSON. kValues is the shared table: EMPTY shows that a key may map to an empty text, and
// it has no ROOT, so that case fails. Failures are expected as parse_error results.
const InstallerValues kValues{{"SIDE", "client"}, {"PATCHED", "/lib/patched.jar"}, {"PATCHED_SHA", "abc"},
                              {"EMPTY", ""}};

TEST(InstallerTokens, Table) {
    struct Case {
        const char* text;
        const char* out;  // nullptr: an error
    };
    // Quotes make a literal run and a backslash takes the next character as is, so "{SI\\DE}"
    // still looks up SIDE; an unclosed brace or quote, or a backslash at the very end, is an
    // error.
    const Case cases[] = {
        {"--side", "--side"},
        {"{SIDE}", "client"},
        {"{ROOT}/libraries/x", nullptr},  // unknown key
        {"a{SIDE}b{PATCHED}", "aclientb/lib/patched.jar"},
        {"'{SIDE}'", "{SIDE}"},
        {"it\\'s", "it's"},
        {"\\{SIDE\\}", "{SIDE}"},
        {"{SI\\DE}", "client"},
        {"'a\\'b'", "a'b"},
        {"{EMPTY}", ""},
        {"{SIDE", nullptr},
        {"'open", nullptr},
        {"end\\", nullptr},
        {"", ""},
    };
    for (const Case& c : cases) {
        const auto out = replace_installer_tokens(c.text, kValues);
        if (!c.out) {
            ASSERT_FALSE(out) << c.text;
            EXPECT_EQ(out.error().code, ErrorCode::parse_error);
            // Every failure message must quote the whole input text, not just the bad part.
            EXPECT_NE(out.error().message.find(c.text), std::string::npos) << out.error().message;
            continue;
        }
        ASSERT_TRUE(out) << c.text << ": " << out.error().message;
        EXPECT_EQ(*out, c.out) << c.text;
    }
    // The exact wording for an unknown key names the key, then quotes the whole text.
    EXPECT_EQ(replace_installer_tokens("{ROOT}/x", kValues).error().message,
              "Шаг установщика: неизвестный ключ ROOT в «{ROOT}/x»");
}

TEST(InstallerArguments, WholeDescriptorsAreLibraryFiles) {
    const std::filesystem::path libraries = native_path("/game/libraries");
    // A whole bracketed descriptor becomes the group's dots as folders, then artifact and version
    // folders, then artifact-version.ext; a fourth part is added as a classifier, as in
    // mcp_config-1.21.1-mappings.tsrg below.
    EXPECT_EQ(
        resolve_installer_argument("[net.neoforged:neoform:1.21.1-20240808.144430@zip]", libraries, kValues).value(),
        native_path_text(
            "/game/libraries/net/neoforged/neoform/1.21.1-20240808.144430/neoform-1.21.1-20240808.144430.zip"));
    EXPECT_EQ(
        resolve_installer_argument("[de.oceanlabs.mcp:mcp_config:1.21.1:mappings@tsrg]", libraries, kValues).value(),
        native_path_text("/game/libraries/de/oceanlabs/mcp/mcp_config/1.21.1/mcp_config-1.21.1-mappings.tsrg"));
    // Only a whole argument names a library; inside one, brackets are text.
    EXPECT_EQ(resolve_installer_argument("x[a:b:c]", libraries, kValues).value(), "x[a:b:c]");
    // An argument without brackets still has its tokens replaced.
    EXPECT_EQ(resolve_installer_argument("{PATCHED}", libraries, kValues).value(), "/lib/patched.jar");
    // Fewer than three parts, or parts made of ".." or holding "../", are refused rather than
    // resolved to a path.
    for (const char* bad : {"[a:b]", "[..:..:..]", "[a:b:../../x]"})
        EXPECT_EQ(resolve_installer_argument(bad, libraries, kValues).error().code, ErrorCode::parse_error) << bad;
}

TEST(ManifestMainClass, Table) {
    EXPECT_EQ(manifest_main_class("Manifest-Version: 1.0\r\nMain-Class: net.minecraftforge.Main\r\n\r\n"),
              "net.minecraftforge.Main");
    // A line that starts with a space continues the one before it, so "Cons" and "ole" join into
    // Console; LF and CRLF endings both work, as does a last line with no newline.
    EXPECT_EQ(manifest_main_class("Manifest-Version: 1.0\nMain-Class: net.minecraftforge.binarypatcher.Cons\n ole\n"),
              "net.minecraftforge.binarypatcher.Console");
    EXPECT_EQ(manifest_main_class("Main-Class: A"), "A");
    EXPECT_EQ(manifest_main_class("Manifest-Version: 1.0\r\nCreated-By: 17\r\n"), std::nullopt);
    // A Main-Class of a later (per-entry) section does not count.
    EXPECT_EQ(manifest_main_class("Manifest-Version: 1.0\n\nName: a/B.class\nMain-Class: B\n"), std::nullopt);
    // An empty Main-Class value counts as none.
    EXPECT_EQ(manifest_main_class("Main-Class: \n"), std::nullopt);
}

TEST(InstallProfileReader, RealShapeReadsAndSidesFilterTheSteps) {
    // Keys the reader has no use for, such as _comment, icon or mirrorList, are passed over rather
    // than rejected.
    const auto profile = read_install_profile(R"({"_comment":["x"],"spec":1,"profile":"forge","version":"1.21.1-forge-52.1.16",
"path":"net.minecraftforge:forge:1.21.1-52.1.16:shim","minecraft":"1.21.1","serverJarPath":"{LIBRARY_DIR}/x.jar",
"data":{"PATCHED":{"client":"[net.minecraftforge:forge:1.21.1-52.1.16:client]","server":"[net.minecraftforge:forge:1.21.1-52.1.16:server]"},
"BINPATCH":{"client":"/data/client.lzma","server":"/data/server.lzma"}},
"processors":[{"sides":["server"],"jar":"a:b:1","classpath":["a:c:1"],"args":["--x"]},
{"jar":"a:b:1","classpath":[],"args":["--y","{PATCHED}"],"outputs":{"{PATCHED}":"{PATCHED_SHA}"}},{"sides":["client"],"jar":"a:d:1"}],
"libraries":[{"name":"a:b:1","downloads":{"artifact":{"path":"a/b/1/b-1.jar","url":"","sha1":"00","size":1}}}],
"icon":"data:image/png;base64,AAAA","json":"/version.json","logo":"/big_logo.png","mirrorList":"https://x/mirrors.json"})");
    ASSERT_TRUE(profile);
    ASSERT_EQ(profile->processors.size(), 3u);
    EXPECT_FALSE(runs_on_client(profile->processors[0]));
    // A step with no sides list runs on the client; one with a list runs there only if the list
    // names client.
    EXPECT_TRUE(runs_on_client(profile->processors[1]));
    EXPECT_TRUE(runs_on_client(profile->processors[2]));
    EXPECT_EQ(profile->processors[1].outputs.at("{PATCHED}"), "{PATCHED_SHA}");
    // A step that leaves out classpath and args reads them as empty.
    EXPECT_TRUE(profile->processors[2].args.empty());
    EXPECT_EQ(profile->data.at("BINPATCH").client, "/data/client.lzma");
    ASSERT_EQ(profile->libraries.size(), 1u);

    // The record the install keeps reads back as written.
    const LoaderInstallRecord record{"net/minecraftforge/forge/1.21.1-52.1.16/forge-1.21.1-52.1.16-installer.jar",
                                     "0123", *profile};
    // Writing a LoaderInstallRecord and reading it back must give an equal record, the whole
    // profile included.
    EXPECT_EQ(read_loader_install_record(write_loader_install_record(record)).value(), record);
    EXPECT_TRUE(read_install_profile("{}"));
    // An empty object is a valid profile, but each processor must name its jar.
    EXPECT_FALSE(read_install_profile(R"({"processors":[{"args":[]}]})"));  // a step without its jar
}

}  // namespace
}  // namespace hadrel::testing
