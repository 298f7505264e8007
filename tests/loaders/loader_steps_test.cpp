// Forge- and NeoForge-shaped installs end to end: install_modloader keeps a stand-in installer, and
// the launch runs its client steps (the stand-in processor, a real JVM) before the stand-in game.

#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <thread>

#include <fmt/format.h>

#include "host/file_io.hpp"
#include "instances/instance_store.hpp"
#include "support/archive_maker.hpp"
#include "support/installer_stand_in.hpp"
#include "support/launch_services.hpp"
#include "support/process_watch.hpp"
#include "support/scoped_env.hpp"

namespace hadrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr std::string_view kForgeVersion = "1.21.1-52.1.16";
constexpr std::string_view kNeoForgeVersion = "21.1.77";

std::string maven_metadata(std::string_view version) {
    return fmt::format("<?xml version=\"1.0\"?>\n<metadata><versioning><versions><version>{}</version>"
                       "</versions></versioning></metadata>",
                       version);
}

// The library record of a file at a Maven path: downloaded from `url`, or with an empty url.
std::string library(std::string_view name, std::string_view path, std::string_view bytes, std::string_view url) {
    return fmt::format(R"({{"name":"{}","downloads":{{"artifact":{{"path":"{}","url":"{}","sha1":"{}","size":{}}}}}}})",
                       name, path, url, bytes_sha1_hex(bytes), bytes.size());
}

// What the steps write, and what the Forge-shaped install names as their SHA-1s.
struct StepFiles {
    std::string mappings = "mappings 1.21.1";
    std::string renamed = "renamed client q {x}";  // "'q'" is a literal, "\\{" an escape
    std::string patched;  // the installer's data entry, copied by the last step
};

class LoaderStepsTest : public ::testing::Test {
protected:
    LoaderStepsTest()
        : processors(build_stand_in_processor()),
          log_env("STAND_IN_PROCESSOR_LOG", (s.folders.root() / "processor-calls.log").string()) {
        EXPECT_TRUE(ensure_default_instance(s.app));
        s.state.endpoints.forge_maven = s.server.url("/forge-repo");
        s.state.endpoints.neoforge_maven = s.server.url("/neo-repo");
        files.patched = make_archive(ArchiveFormat::zip_deflated, {file_entry("PatchedClient.class", "patched")});
        embedded = make_archive(ArchiveFormat::zip_deflated, {file_entry("Embedded.class", "embedded")});
        s.server.on("/tools/installertools.jar", {.body = processors.runnable});
        s.server.on("/tools/binarypatcher.jar", {.body = processors.runnable});
    }

    fs::path lib(std::string_view relative) const { return s.game_dir() / "libraries" / relative; }
    std::string lib_text(std::string_view relative) const { return lib(relative).string(); }

    // One line per step run: its arguments, tab-separated.
    std::vector<std::string> calls() const {
        const std::string text = host::read_file(s.folders.root() / "processor-calls.log").value_or("");
        std::vector<std::string> out;
        std::size_t start = 0;
        for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1)
            out.push_back(text.substr(start, end - start));
        return out;
    }

    // An installer with its data entries and these files under "maven/" (Maven path, bytes).
    std::string installer(const std::string& install_profile, const std::string& version_json,
                          const std::vector<std::pair<std::string, std::string>>& maven) const {
        std::vector<FixtureEntry> entries{file_entry("install_profile.json", install_profile),
                                          file_entry("version.json", version_json), folder_entry("data/"),
                                          file_entry("data/client.lzma", files.patched),
                                          file_entry("data/server.lzma", "server patches")};
        for (const auto& [path, bytes] : maven) entries.push_back(file_entry("maven/" + path, bytes));
        return make_archive(ArchiveFormat::zip_deflated, entries);
    }

    // Forge 1.21.1 in shape: a server-only step first, then the mappings download, the renamer
    // and the binary patcher, each with outputs whose SHA-1s are quoted data values.
    std::string forge_profile(std::string_view renamer_extra = "", std::string_view renamed_sha = "") const {
        const std::string tools = library("net.minecraftforge:installertools:1.4.1",
                                          "net/minecraftforge/installertools/1.4.1/installertools-1.4.1.jar",
                                          processors.runnable, s.server.url("/tools/installertools.jar"));
        const std::string renamer = library("net.minecraftforge:ForgeAutoRenamingTool:1.0.6",
                                            "net/minecraftforge/ForgeAutoRenamingTool/1.0.6/ForgeAutoRenamingTool-1.0.6.jar",
                                            processors.runnable, "");
        const std::string patcher = library("net.minecraftforge:binarypatcher:1.1.1:fatjar",
                                            "net/minecraftforge/binarypatcher/1.1.1/binarypatcher-1.1.1-fatjar.jar",
                                            processors.runnable, s.server.url("/tools/binarypatcher.jar"));
        const std::string srgutils = library("net.minecraftforge:srgutils:0.5.6",
                                             "net/minecraftforge/srgutils/0.5.6/srgutils-0.5.6.jar", embedded, "");
        return fmt::format(
            R"({{"_comment":["stand-in"],"spec":1,"profile":"forge","version":"1.21.1-forge-52.1.16",
"path":"net.minecraftforge:forge:1.21.1-52.1.16:shim","minecraft":"1.21.1","json":"/version.json",
"serverJarPath":"{{LIBRARY_DIR}}/net/minecraft/server/{{MINECRAFT_VERSION}}/server-{{MINECRAFT_VERSION}}.jar",
"data":{{"MAPPINGS":{{"client":"[net.minecraft:client:1.21.1-20240808.144430:mappings@txt]","server":"[net.minecraft:server:1.21.1-20240808.144430:mappings@txt]"}},
"MAPPINGS_SHA":{{"client":"'{mappings_sha}'","server":"'0000'"}},
"RENAMED":{{"client":"[net.minecraft:client:1.21.1-20240808.144430:srg]","server":"[net.minecraft:server:1.21.1-20240808.144430:srg]"}},
"RENAMED_SHA":{{"client":"'{renamed_sha}'","server":"'0000'"}},
"BINPATCH":{{"client":"/data/client.lzma","server":"/data/server.lzma"}},
"PATCHED":{{"client":"[net.minecraftforge:forge:1.21.1-52.1.16:client]","server":"[net.minecraftforge:forge:1.21.1-52.1.16:server]"}},
"PATCHED_SHA":{{"client":"'{patched_sha}'","server":"'0000'"}}}},
"processors":[
{{"sides":["server"],"jar":"net.minecraftforge:installertools:1.4.1","classpath":["net.minecraftforge:srgutils:0.5.6"],
"args":["--task","EXTRACT_FILES","--output","{{ROOT}}/server-step-ran","--content","no"]}},
{{"jar":"net.minecraftforge:installertools:1.4.1","classpath":["net.minecraftforge:srgutils:0.5.6","net.minecraftforge:installertools:1.4.1"],
"args":["--task","DOWNLOAD_MOJMAPS","--version","{{MINECRAFT_VERSION}}","--side","{{SIDE}}","--output","{{MAPPINGS}}","--content","mappings {{MINECRAFT_VERSION}}"],
"outputs":{{"{{MAPPINGS}}":"{{MAPPINGS_SHA}}"}}}},
{{"jar":"net.minecraftforge:ForgeAutoRenamingTool:1.0.6","classpath":["net.minecraftforge:srgutils:0.5.6"],
"args":["--input","{{MINECRAFT_JAR}}","--output","{{RENAMED}}","--map","{{MAPPINGS}}","--content","renamed {{SIDE}} 'q' \\{{x\\}}"{renamer_extra}],
"outputs":{{"{{RENAMED}}":"{{RENAMED_SHA}}"}}}},
{{"jar":"net.minecraftforge:binarypatcher:1.1.1:fatjar","classpath":[],
"args":["--clean","{{RENAMED}}","--output","{{PATCHED}}","--copy","{{BINPATCH}}","--root","{{ROOT}}","--installer","{{INSTALLER}}","--libraries","{{LIBRARY_DIR}}"],
"outputs":{{"{{PATCHED}}":"{{PATCHED_SHA}}"}}}}],
"libraries":[{tools},{renamer},{patcher},{srgutils}]}})",
            fmt::arg("mappings_sha", bytes_sha1_hex(files.mappings)),
            fmt::arg("renamed_sha", renamed_sha.empty() ? bytes_sha1_hex(files.renamed) : std::string(renamed_sha)),
            fmt::arg("patched_sha", bytes_sha1_hex(files.patched)), fmt::arg("renamer_extra", renamer_extra),
            fmt::arg("tools", tools), fmt::arg("renamer", renamer), fmt::arg("patcher", patcher),
            fmt::arg("srgutils", srgutils));
    }

    // Forge's version.json lists the patched client with an empty address but its SHA-1 and size,
    // and its universal jar (here the stand-in loader) with an empty address too: it is in the
    // installer.
    std::string forge_version_json() const {
        return fmt::format(
            R"({{"id":"1.21.1-forge-52.1.16","inheritsFrom":"1.21.1","type":"release","mainClass":"StandInLoader",
"libraries":[{},{}],"arguments":{{"game":["--launchTarget","forge_client"],"jvm":[]}}}})",
            library("net.minecraftforge:forge:1.21.1-52.1.16:client",
                    "net/minecraftforge/forge/1.21.1-52.1.16/forge-1.21.1-52.1.16-client.jar", files.patched, ""),
            library("net.minecraftforge:forge:1.21.1-52.1.16:universal",
                    "net/minecraftforge/forge/1.21.1-52.1.16/forge-1.21.1-52.1.16-universal.jar", s.jars.loader, ""));
    }

    void serve_forge(const std::string& install_profile) {
        s.server.on("/forge-repo/net/minecraftforge/forge/maven-metadata.xml", {.body = maven_metadata(kForgeVersion)});
        s.server.on("/forge-repo/net/minecraftforge/forge/1.21.1-52.1.16/forge-1.21.1-52.1.16-installer.jar",
                    {.body = installer(
                         install_profile, forge_version_json(),
                         {{"net/minecraftforge/ForgeAutoRenamingTool/1.0.6/ForgeAutoRenamingTool-1.0.6.jar", processors.runnable},
                          {"net/minecraftforge/srgutils/0.5.6/srgutils-0.5.6.jar", embedded},
                          {"net/minecraftforge/forge/1.21.1-52.1.16/forge-1.21.1-52.1.16-universal.jar", s.jars.loader}})});
    }
    void install(std::string_view loader) {
        ASSERT_EQ(call_command(s.app, s.state, "install_modloader",
                               string_args({{"instanceId", std::string(kInstanceId)}, {"loader", std::string(loader)}}))
                      .kind,
                  commands::Reply::Kind::ok);
    }

    // The expected argument lines of the three Forge client steps.
    std::vector<std::string> forge_calls() const {
        const std::string mappings = lib_text("net/minecraft/client/1.21.1-20240808.144430/client-1.21.1-20240808.144430-mappings.txt");
        const std::string renamed = lib_text("net/minecraft/client/1.21.1-20240808.144430/client-1.21.1-20240808.144430-srg.jar");
        const std::string binpatch = (s.instance_dir() / ".modloader-steps" / "data" / "client.lzma").string();
        return {
            "--task\tDOWNLOAD_MOJMAPS\t--version\t1.21.1\t--side\tclient\t--output\t" + mappings +
                "\t--content\tmappings 1.21.1",
            "--input\t" + (s.game_dir() / "versions/1.21.1/1.21.1.jar").string() + "\t--output\t" + renamed + "\t--map\t" +
                mappings + "\t--content\trenamed client q {x}",
            "--clean\t" + renamed + "\t--output\t" +
                lib_text("net/minecraftforge/forge/1.21.1-52.1.16/forge-1.21.1-52.1.16-client.jar") + "\t--copy\t" +
                binpatch + "\t--root\t" + s.game_dir().string() + "\t--installer\t" +
                lib_text("net/minecraftforge/forge/1.21.1-52.1.16/forge-1.21.1-52.1.16-installer.jar") +
                "\t--libraries\t" + (s.game_dir() / "libraries").string(),
        };
    }

    LaunchServices s;
    StandInProcessorJars processors;
    ScopedEnv log_env;
    StepFiles files;
    std::string embedded;
};

bool has_message(const std::vector<std::string>& messages, std::string_view text) {
    return std::ranges::find(messages, text) != messages.end();
}

TEST_F(LoaderStepsTest, ForgeShapedInstallRunsItsClientStepsOnceAndRebuildsADamagedOutput) {
    serve_forge(forge_profile());
    install("forge");
    const auto installer_jar = lib("net/minecraftforge/forge/1.21.1-52.1.16/forge-1.21.1-52.1.16-installer.jar");
    EXPECT_TRUE(fs::is_regular_file(installer_jar));
    EXPECT_TRUE(fs::is_regular_file(s.instance_dir() / "modloader-install.json"));

    ASSERT_EQ(ok_body(s.launch()), "null");
    ASSERT_EQ(s.wait_for_log("Игра завершилась, код: "), "Игра завершилась, код: 3");
    EXPECT_EQ(calls(), forge_calls());
    EXPECT_FALSE(fs::exists(s.game_dir() / "server-step-ran"));

    // The game ran with the patched client and the universal jar from the installer.
    const auto patched = lib("net/minecraftforge/forge/1.21.1-52.1.16/forge-1.21.1-52.1.16-client.jar");
    EXPECT_EQ(host::read_file(patched).value_or(""), files.patched);
    const auto args = recorded_command_line(s.instance_dir());
    const auto cp = std::ranges::find(args, "-cp");
    ASSERT_NE(cp, args.end());
    EXPECT_EQ(cp[1], (s.game_dir() / "versions/1.21.1/1.21.1.jar").string() + ":" +
                         lib_text("com/example/lib/1.0/lib-1.0.jar") + ":" +
                         lib_text("org/lwjgl/lwjgl/3.3.3/lwjgl-3.3.3-natives-linux.jar") + ":" + patched.string() + ":" +
                         lib_text("net/minecraftforge/forge/1.21.1-52.1.16/forge-1.21.1-52.1.16-universal.jar"));
    EXPECT_EQ(cp[2], "StandInLoader");
    // The work folder is gone; the mark is there; the steps were seen.
    EXPECT_FALSE(fs::exists(s.instance_dir() / ".modloader-steps"));
    EXPECT_TRUE(fs::exists(s.instance_dir() / "modloader-steps.json"));
    const auto messages = s.messages();
    EXPECT_TRUE(has_message(messages, "Шаг установщика 1 из 3: net.minecraftforge:installertools:1.4.1"));
    EXPECT_TRUE(has_message(messages, "Шаг установщика 3 из 3: net.minecraftforge:binarypatcher:1.1.1:fatjar"));
    EXPECT_TRUE(has_message(messages, "stand-in step: DOWNLOAD_MOJMAPS"));
    EXPECT_TRUE(std::ranges::any_of(s.progress_events(), [](const std::string& e) {
        return e.find(R"("phase":"modloader","file":"net.minecraftforge:ForgeAutoRenamingTool:1.0.6")") != std::string::npos &&
               e.find(R"("loaded":1,"total":3)") != std::string::npos;
    }));
    EXPECT_EQ(s.progress_events().back(),
              R"({"phase":"start","file":"java","percent":98.0,"speedBps":0,"loaded":98,"total":100})");

    // A second launch runs no step: the mark answers for them all, so the launch does not even
    // go through the steps to find each one's outputs in place (it would end with the same line).
    const auto steps_done = [&] { return std::ranges::count(s.messages(), "Шаги установщика загрузчика выполнены"); };
    EXPECT_EQ(steps_done(), 1);
    ASSERT_EQ(ok_body(s.launch()), "null");
    ASSERT_EQ(s.wait_for_log("Игра завершилась, код: ", 2), "Игра завершилась, код: 3");
    EXPECT_EQ(calls().size(), 3u);
    EXPECT_EQ(steps_done(), 1) << "the mark was not taken: the steps were gone through again";

    // A damaged patched client: only the step that writes it runs again.
    ASSERT_TRUE(host::write_file(patched, "damaged"));
    ASSERT_EQ(ok_body(s.launch()), "null");
    ASSERT_EQ(s.wait_for_log("Игра завершилась, код: ", 3), "Игра завершилась, код: 3");
    ASSERT_EQ(calls().size(), 4u);
    EXPECT_EQ(calls().back(), forge_calls().back());
    EXPECT_EQ(host::read_file(patched).value_or(""), files.patched);

    // A library the installer embeds, deleted, comes back from it; every step's outputs are in
    // place, so none runs.
    const auto universal = lib("net/minecraftforge/forge/1.21.1-52.1.16/forge-1.21.1-52.1.16-universal.jar");
    ASSERT_TRUE(host::remove_file(universal));
    ASSERT_EQ(ok_body(s.launch()), "null");
    ASSERT_EQ(s.wait_for_log("Игра завершилась, код: ", 4), "Игра завершилась, код: 3");
    EXPECT_EQ(host::read_file(universal).value_or(""), s.jars.loader);
    EXPECT_EQ(calls().size(), 4u);

    // A new install clears the mark: the steps whose outputs are in place are skipped, none runs.
    install("forge");
    EXPECT_FALSE(fs::exists(s.instance_dir() / "modloader-steps.json"));
    ASSERT_EQ(ok_body(s.launch()), "null");
    ASSERT_EQ(s.wait_for_log("Игра завершилась, код: ", 5), "Игра завершилась, код: 3");
    EXPECT_EQ(calls().size(), 4u);
    EXPECT_TRUE(fs::exists(s.instance_dir() / "modloader-steps.json"));
}

TEST_F(LoaderStepsTest, AFailingStepOrAWrongOutputSha1EndsTheLaunchWithoutItsOutput) {
    const std::string renamed = lib_text("net/minecraft/client/1.21.1-20240808.144430/client-1.21.1-20240808.144430-srg.jar");
    struct Case {
        std::string what;
        std::string profile;
        std::string failure;  // the whole error; the failing step's only starts with it
        std::size_t runs;  // steps run: the mappings step is skipped once its output is in place
    };
    const std::string wrong = "0123456789abcdef0123456789abcdef01234567";
    const Case cases[] = {
        {"failing step", forge_profile(R"(,"--fail","7")"),
         "SPAWN_ERROR: Шаг установщика net.minecraftforge:ForgeAutoRenamingTool:1.0.6 завершился с кодом 7:\n", 2},
        {"wrong SHA-1", forge_profile("", wrong),
         fmt::format("SHA1_MISMATCH: Шаг установщика net.minecraftforge:ForgeAutoRenamingTool:1.0.6: {}: ожидался "
                     "SHA-1 {}, получен {}",
                     renamed, wrong, bytes_sha1_hex(files.renamed)), 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        serve_forge(c.profile);
        install("forge");
        const auto before = calls().size();
        const std::string failure = failure_of(s.launch());
        if (c.what == "failing step") {
            // Both streams are read apart: their lines may come in either order.
            EXPECT_TRUE(failure.starts_with(c.failure)) << failure;
            for (const char* line : {"stand-in step: work", "stand-in step is failing", "stand-in step failed on purpose"})
                EXPECT_NE(failure.find(line), std::string::npos) << failure;
        } else {
            EXPECT_EQ(failure, c.failure);
        }
        EXPECT_EQ(calls().size(), before + c.runs);
        EXPECT_FALSE(fs::exists(renamed));
        EXPECT_FALSE(fs::exists(lib("net/minecraftforge/forge/1.21.1-52.1.16/forge-1.21.1-52.1.16-client.jar")));
        EXPECT_FALSE(fs::exists(s.instance_dir() / "modloader-steps.json"));
        EXPECT_FALSE(fs::exists(s.instance_dir() / "stand-in-cmdline"));
        EXPECT_TRUE(s.slot_empty());
    }
}

// An installer names its steps' outputs, and the launcher removes an output that is not in place:
// one outside the data folder ends the launch before any step runs, any file goes or any of the
// steps' libraries is fetched, whether it is written as a literal, climbs out of "{ROOT}" through
// "..", or is relative (to wherever the launcher runs), and whichever step names it.
TEST_F(LoaderStepsTest, AnOutputOutsideTheDataFolderEndsTheLaunchBeforeAnyStep) {
    const fs::path victim = s.folders.root() / "outside" / "victim.txt";
    ASSERT_TRUE(host::create_dirs(victim.parent_path()));
    ASSERT_TRUE(host::create_dirs(s.folders.root() / "cwd"));
    const ScopedCurrentDir in_cwd(s.folders.root() / "cwd");
    const std::string mappings = R"("client":"[net.minecraft:client:1.21.1-20240808.144430:mappings@txt]")";
    const std::string climbing = s.game_dir().string() + "/../../../outside/victim.txt";
    struct Case {
        std::string what;
        std::string from;    // a text of the Forge-shaped profile
        std::string to;      // what it becomes
        std::string output;  // the output as the error names it
        std::string jar;     // the step that names it
    };
    const Case cases[] = {
        {"absolute literal", mappings, fmt::format(R"("client":"'{}'")", victim.generic_string()),
         victim.generic_string(), "net.minecraftforge:installertools:1.4.1"},
        {"relative literal", mappings, R"("client":"'../outside/victim.txt'")", "../outside/victim.txt",
         "net.minecraftforge:installertools:1.4.1"},
        {"{ROOT} and ..", R"("outputs":{"{PATCHED}")", R"("outputs":{"{ROOT}/../../../outside/victim.txt")", climbing,
         "net.minecraftforge:binarypatcher:1.1.1:fatjar"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ASSERT_TRUE(host::write_file(victim, "not the installer's"));
        std::string profile = forge_profile();
        const auto at = profile.find(c.from);
        ASSERT_NE(at, std::string::npos);
        serve_forge(profile.replace(at, c.from.size(), c.to));
        install("forge");
        const auto before = calls().size();
        EXPECT_EQ(failure_of(s.launch()),
                  fmt::format("PATH_ERROR: Шаг установщика {}: файл «{}» вне папки данных лаунчера", c.jar, c.output));
        EXPECT_EQ(host::read_file(victim).value_or("<none>"), "not the installer's")
            << "the launcher removed " << victim << ", outside the game folder";
        EXPECT_EQ(calls().size(), before);
        for (const char* step_library : {"/tools/installertools.jar", "/tools/binarypatcher.jar"})
            EXPECT_EQ(s.server.requests(step_library), 0u) << "the launch fetched " << step_library << " first";
        EXPECT_FALSE(fs::exists(s.instance_dir() / "modloader-steps.json"));
        // A game started after all would keep the next case from launching.
        EXPECT_TRUE(s.wait_slot_empty());
    }
}

TEST_F(LoaderStepsTest, AStepJarWithoutMainClassIsNamed) {
    s.server.on("/tools/binarypatcher.jar", {.body = processors.without_main});
    std::string profile = forge_profile();
    // The listed SHA-1 of the patcher is that of the runnable jar: give it the other one's.
    profile.replace(profile.rfind(bytes_sha1_hex(processors.runnable), profile.find("srgutils-0.5.6.jar")), 40,
                    bytes_sha1_hex(processors.without_main));
    serve_forge(profile);
    install("forge");
    EXPECT_EQ(failure_of(s.launch()),
              "PARSE_ERROR: Шаг установщика net.minecraftforge:binarypatcher:1.1.1:fatjar: в манифесте нет Main-Class");
    EXPECT_EQ(calls().size(), 2u);
}

TEST_F(LoaderStepsTest, CancelEndsTheRunningStep) {
    serve_forge(forge_profile(R"(,"--wait")"));
    install("forge");
    commands::Reply reply;
    std::thread launch([&] { reply = s.launch(); });
    // No early return before the join: the launch thread must be ended by the cancel.
    EXPECT_EQ(s.wait_for_log("stand-in step waits"), "stand-in step waits");
    const std::string renamed = lib_text("net/minecraft/client/1.21.1-20240808.144430/client-1.21.1-20240808.144430-srg.jar");
    const std::string pid = host::read_file(renamed + ".pid").value_or("");
    const std::string child_pid = host::read_file(renamed + ".child-pid").value_or("");
    EXPECT_EQ(ok_body(s.cancel()), "null");
    launch.join();
    EXPECT_EQ(failure_of(reply), "CANCELLED: Запуск отменён");
    // The step was killed and waited for: no such process is left.
    ASSERT_FALSE(pid.empty());
    EXPECT_NE(::kill(std::stoi(pid), 0), 0);
    // Nor the process it started: the step's whole group is ended.
    ASSERT_FALSE(child_pid.empty());
    EXPECT_TRUE(process_ends(child_pid));
    EXPECT_FALSE(fs::exists(s.instance_dir() / "stand-in-cmdline"));
    EXPECT_FALSE(fs::exists(s.instance_dir() / "modloader-steps.json"));
}

// NeoForge 21.1 in shape: steps without outputs, a whole "[…@zip]" argument, "{ROOT}/libraries/…"
// paths; its version.json does not list the patched jar at all.
TEST_F(LoaderStepsTest, NeoForgeShapedInstallRunsItsStepsOncePerInstallUntilTheirFilesGo) {
    const std::string tools = library("net.neoforged.installertools:installertools:2.1.2",
                                      "net/neoforged/installertools/installertools/2.1.2/installertools-2.1.2.jar",
                                      processors.runnable, s.server.url("/tools/installertools.jar"));
    const std::string patcher = library("net.neoforged.installertools:binarypatcher:2.1.2:fatjar",
                                        "net/neoforged/installertools/binarypatcher/2.1.2/binarypatcher-2.1.2-fatjar.jar",
                                        processors.runnable, s.server.url("/tools/binarypatcher.jar"));
    const std::string embedded_lib = library("net.neoforged:neoform:1.21.1-20240808.144430@zip",
                                             "net/neoforged/neoform/1.21.1-20240808.144430/neoform-1.21.1-20240808.144430.zip",
                                             embedded, "");
    const std::string profile = fmt::format(
        R"({{"spec":1,"profile":"NeoForge","version":"neoforge-21.1.77","minecraft":"1.21.1","json":"/version.json",
"path":null,"serverJarPath":"{{LIBRARY_DIR}}/net/minecraft/server/{{MINECRAFT_VERSION}}/server-{{MINECRAFT_VERSION}}.jar",
"data":{{"MOJMAPS":{{"client":"[net.minecraft:client:1.21.1:mappings@txt]","server":"[net.minecraft:server:1.21.1:mappings@txt]"}},
"PATCHED":{{"client":"[net.neoforged:minecraft-client-patched:21.1.77]","server":"[net.neoforged:minecraft-server-patched:21.1.77]"}},
"BINPATCH":{{"client":"/data/client.lzma","server":"/data/server.lzma"}}}},
"processors":[
{{"sides":["client"],"jar":"net.neoforged.installertools:installertools:2.1.2","classpath":["net.neoforged.installertools:installertools:2.1.2"],
"args":["--task","DOWNLOAD_MOJMAPS","--sanitize","--version","{{MINECRAFT_VERSION}}","--side","{{SIDE}}","--neoform","[net.neoforged:neoform:1.21.1-20240808.144430@zip]","--output","{{MOJMAPS}}","--content","maps"]}},
{{"sides":["server"],"jar":"net.neoforged.installertools:installertools:2.1.2","classpath":[],"args":["--output","{{ROOT}}/server-step-ran","--content","no"]}},
{{"sides":["client"],"jar":"net.neoforged.installertools:binarypatcher:2.1.2:fatjar","classpath":[],
"args":["--clean","{{MINECRAFT_JAR}}","--output","{{ROOT}}/libraries/net/neoforged/minecraft-client-patched/21.1.77/minecraft-client-patched-21.1.77.jar","--copy","{{BINPATCH}}"]}}],
"libraries":[{tools},{patcher},{embedded_lib}]}})",
        fmt::arg("tools", tools), fmt::arg("patcher", patcher), fmt::arg("embedded_lib", embedded_lib));
    const std::string version_json = fmt::format(
        R"({{"id":"neoforge-21.1.77","inheritsFrom":"1.21.1","type":"release","mainClass":"StandInLoader","libraries":[{}],
"arguments":{{"game":["--fml.neoForgeVersion","21.1.77"],"jvm":[]}}}})",
        library("net.neoforged:loader:4.0.0", "net/neoforged/loader/4.0.0/loader-4.0.0.jar", s.jars.loader,
                s.server.url("/libs/loader.jar")));
    s.server.on("/neo-repo/releases/net/neoforged/neoforge/maven-metadata.xml", {.body = maven_metadata(kNeoForgeVersion)});
    s.server.on("/neo-repo/releases/net/neoforged/neoforge/21.1.77/neoforge-21.1.77-installer.jar",
                {.body = installer(profile, version_json,
                                   {{"net/neoforged/neoform/1.21.1-20240808.144430/neoform-1.21.1-20240808.144430.zip",
                                     embedded}})});
    install("neoforge");

    const auto patched = lib("net/neoforged/minecraft-client-patched/21.1.77/minecraft-client-patched-21.1.77.jar");
    const std::string maps = lib_text("net/minecraft/client/1.21.1/client-1.21.1-mappings.txt");
    const std::vector<std::string> expected = {
        "--task\tDOWNLOAD_MOJMAPS\t--sanitize\t--version\t1.21.1\t--side\tclient\t--neoform\t" +
            lib_text("net/neoforged/neoform/1.21.1-20240808.144430/neoform-1.21.1-20240808.144430.zip") + "\t--output\t" +
            maps + "\t--content\tmaps",
        "--clean\t" + (s.game_dir() / "versions/1.21.1/1.21.1.jar").string() + "\t--output\t" + patched.string() +
            "\t--copy\t" + (s.instance_dir() / ".modloader-steps" / "data" / "client.lzma").string(),
    };
    ASSERT_EQ(ok_body(s.launch()), "null");
    ASSERT_EQ(s.wait_for_log("Игра завершилась, код: "), "Игра завершилась, код: 3");
    EXPECT_EQ(calls(), expected);
    EXPECT_EQ(host::read_file(patched).value_or(""), files.patched);
    EXPECT_EQ(host::read_file(lib("net/neoforged/neoform/1.21.1-20240808.144430/neoform-1.21.1-20240808.144430.zip"))
                  .value_or(""),
              embedded);
    EXPECT_FALSE(fs::exists(s.game_dir() / "server-step-ran"));
    EXPECT_NE(host::read_file(s.instance_dir() / "stand-in-record.txt").value_or("").find("loader=StandInLoader\n"),
              std::string::npos);

    // Once per install: the second launch runs nothing.
    ASSERT_EQ(ok_body(s.launch()), "null");
    ASSERT_EQ(s.wait_for_log("Игра завершилась, код: ", 2), "Игра завершилась, код: 3");
    EXPECT_EQ(calls().size(), 2u);

    // The mark holds the files the steps wrote: the patched jar deleted, both steps run again.
    ASSERT_TRUE(host::remove_file(patched));
    ASSERT_EQ(ok_body(s.launch()), "null");
    ASSERT_EQ(s.wait_for_log("Игра завершилась, код: ", 3), "Игра завершилась, код: 3");
    EXPECT_EQ(calls().size(), 4u);
    EXPECT_EQ(host::read_file(patched).value_or(""), files.patched);
}

}  // namespace
}  // namespace hadrel::testing
