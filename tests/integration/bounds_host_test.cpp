// Nothing hangs and nothing grows without bound, through the real test host: the game's own
// processes end with a cancel (and run on after the host), a cancel right behind a launch always ends it,
// long output lines come in pieces, redirect and download bodies stay bounded, archives are read
// from their files, and idle command workers end.

#include <signal.h>

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include <fmt/format.h>

#include "host/file_io.hpp"
#include "integration/host_calls.hpp"
#include "integration/host_process.hpp"
#include "json/json.hpp"
#include "support/archive_maker.hpp"
#include "support/eventually.hpp"
#include "support/jdk_fixture.hpp"
#include "support/launch_services.hpp"
#include "support/process_watch.hpp"

namespace hadrel::testing {
namespace {

using namespace std::chrono_literals;

std::string ok_reply(int id) {
    return fmt::format(R"({{"id":{},"ok":null}})", id);
}

const std::string kSaveSettings =
    R"({"id":1,"cmd":"save_settings","args":{"settings":{"memoryMb":256,"javaPath":)" + json_string(machine_java()) +
    R"(,"javaAuto":false,"windowWidth":1280,"windowHeight":720,"jvmArgs":"-XX:+UseSerialGC","accessToken":""}}})";

std::filesystem::path write_endpoints(const LaunchServices& s) {
    const auto file = s.folders.root() / "endpoints.json";
    EXPECT_TRUE(host::write_file(
        file, fmt::format(R"({{"gameMeta":"{0}","gameAssets":"{0}/assets","jdk":"{0}","forgeMaven":"{0}/forge-repo"}})",
                          s.server.base_url())));
    return file;
}

// Play once the slot is free: the game that just ended may not have left it yet. The id of the
// call that was accepted.
int launch_when_free(HostSession& host, int id) {
    --id;
    const bool accepted = eventually(
        [&] {
            host.send(launch_call(++id));
            const std::string reply = host.reply_text(id);
            if (reply.find("ALREADY_RUNNING") != std::string::npos) return false;
            EXPECT_EQ(reply, ok_reply(id));
            return true;
        },
        30s, 50ms);
    if (!accepted) ADD_FAILURE() << "the slot stayed taken";
    return id;
}

// The id of the process the stand-in game started, once it is written.
std::string stand_in_child(const LaunchServices& s) {
    const auto file = s.instance_dir() / "stand-in-child-pid";
    std::string pid;
    eventually(
        [&] {
            pid = host::read_file(file).value_or("");
            return !pid.empty();
        },
        60s, 20ms);
    return pid;
}

// The id of the process's parent (for the stand-in game's own process, the game).
std::string parent_of(const std::string& pid) {
    const std::string stat = host::read_file("/proc/" + pid + "/stat").value_or("");
    const auto close = stat.rfind(')');
    if (close == std::string::npos) return "";
    const auto start = stat.find(' ', close + 2);  // after the state
    if (start == std::string::npos) return "";
    return stat.substr(start + 1, stat.find(' ', start + 1) - start - 1);
}

TEST(BoundsHost, CancelRightAfterLaunchAndTheGamesOwnProcessesEnd) {
    if (host_is_windows()) GTEST_SKIP() << "the stand-in java.exe starts no process of its own, and the test ends that "
                                          "process with a POSIX signal";
    LaunchServices s;
    HostSession host({"--endpoints", write_endpoints(s).string()});
    host.send(kSaveSettings);
    ASSERT_EQ(host.reply_text(1), ok_reply(1));

    // Launch and cancel sent together: the cancel came after the launch, so the launch ends.
    int id = 10;
    for (int round = 0; round < 10; ++round, id += 2) {
        host.send(launch_call(id));
        host.send(cancel_call(id + 1));
        EXPECT_EQ(host.reply_text(id),
                  fmt::format(R"({{"id":{},"error":{{"code":"CANCELLED","message":"Запуск отменён"}}}})", id))
            << "round " << round;
        EXPECT_EQ(host.reply_text(id + 1), ok_reply(id + 1));
    }
    for (const auto& line : host.lines()) EXPECT_NE(HostSession::message_of(line), "Minecraft запущен. Удачной игры!");

    // A game that started a process sharing its pipes: cancel ends that process too.
    ASSERT_TRUE(host::write_file(s.instance_dir() / "stand-in-exit", "spawn wait"));
    host.send(launch_call(id));
    ASSERT_EQ(host.reply_text(id), ok_reply(id));
    const std::string cancelled_child = stand_in_child(s);
    ASSERT_FALSE(cancelled_child.empty());
    host.send(cancel_call(id + 1));
    EXPECT_EQ(host.reply_text(id + 1), ok_reply(id + 1));
    EXPECT_TRUE(host.log_line("Игра завершилась, код: 1"));
    EXPECT_TRUE(process_ends(cancelled_child, 60s));
    id += 2;

    // The game ends by itself and leaves its process behind, holding the pipes: the exit is
    // reported and the output readers still end, so the host is free to end.
    ASSERT_TRUE(host::write_file(s.instance_dir() / "stand-in-exit", "spawn 3"));
    (void)host::remove_file(s.instance_dir() / "stand-in-child-pid");
    id = launch_when_free(host, id);
    ASSERT_TRUE(host.log_line("Игра завершилась, код: 3"));
    const std::string leftover = stand_in_child(s);
    ASSERT_FALSE(leftover.empty());
    EXPECT_TRUE(process_runs(leftover));
    id += 1;

    // A game still running with a process of its own when the host's input closes: the host exits
    // and leaves both running (closing the launcher never ends the game); the test ends them.
    ASSERT_TRUE(host::write_file(s.instance_dir() / "stand-in-exit", "spawn wait"));
    (void)host::remove_file(s.instance_dir() / "stand-in-child-pid");
    launch_when_free(host, id);
    const std::string running_child = stand_in_child(s);
    ASSERT_FALSE(running_child.empty());
    const std::string running_game = parent_of(running_child);
    ASSERT_FALSE(running_game.empty());
    EXPECT_EQ(host.finish(), 0);
    EXPECT_TRUE(process_runs(running_game)) << "the game ended with the host";
    EXPECT_TRUE(process_runs(running_child)) << "the game's own process ended with the host";
    ::kill(-std::stoi(running_game), SIGKILL);  // the game heads a group of its own
    EXPECT_TRUE(process_ends(running_game, 60s));
    EXPECT_TRUE(process_ends(running_child, 60s));
    if (!leftover.empty()) end_process(process_id(leftover));
}

// 64 MiB printed without a line feed: 64 lines of 1 MiB, and the host's memory stays small.
TEST(BoundsHost, AnOverlongOutputLineComesInPiecesOfOneMebibyte) {
    LaunchServices s;
    HostSession host({"--endpoints", write_endpoints(s).string()});
    host.send(kSaveSettings);
    ASSERT_EQ(host.reply_text(1), ok_reply(1));
    constexpr std::size_t kPieces = 64;
    host.send(R"({"id":9,"cmd":"list_instances","args":{}})");  // makes the default instance
    ASSERT_NE(host.reply_text(9).find(std::string(kInstanceId)), std::string::npos);
    ASSERT_TRUE(host::write_file(s.instance_dir() / "stand-in-long-line", std::to_string(kPieces << 20)));
    host.send(launch_call(2));
    ASSERT_EQ(host.reply_text(2), ok_reply(2));
    ASSERT_TRUE(host.log_line("Игра завершилась, код: 3"));
    ASSERT_TRUE(host.log_line("[12:00:00] [main/INFO]: Setting user: stand-in"));  // the next line out
    std::size_t pieces = 0;
    for (const auto& line : host.lines()) {
        const std::string message = HostSession::message_of(line);
        if (!message.starts_with("xxx")) continue;
        EXPECT_EQ(message, std::string(1u << 20, 'x'));
        ++pieces;
    }
    EXPECT_EQ(pieces, kPieces);
    // Under Wine the host's resident memory holds Wine's own: the bound holds on Linux.
    if (!host_is_windows()) {
        const long peak = host_peak_kib();
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 48 * 1024) << "peak resident memory of the host in KiB";
    }
    EXPECT_EQ(host.finish(), 0);
}

// A redirect whose body never ends is followed all the same; a download served more bytes than
// its record declares fails at once and leaves no file.
TEST(BoundsHost, RedirectAndDownloadBodiesStayBounded) {
    LaunchServices s;
    HostSession host({"--endpoints", write_endpoints(s).string(), "--stall-limit-ms", "2000"});
    host.send(kSaveSettings);
    ASSERT_EQ(host.reply_text(1), ok_reply(1));

    s.server.on("/moved/version_manifest_v2.json", {.body = s.manifest()});
    s.server.on("/mc/game/version_manifest_v2.json",
                {.status = 302,
                 .headers = {{"Location", s.server.url("/moved/version_manifest_v2.json")}},
                 .body = std::string(16 * 1024, 'r'),
                 .endless = true});
    host.send(R"({"id":2,"cmd":"list_versions","args":{}})");
    const std::string versions = host.reply_text(2);
    EXPECT_NE(versions.find(R"("ok":[)"), std::string::npos) << versions;
    EXPECT_NE(versions.find(std::string(kGameVersion)), std::string::npos) << versions;

    const auto library = s.game_dir() / "libraries/com/example/lib/1.0/lib-1.0.jar";
    struct Case {
        const char* what;
        std::size_t library_size;  // as the record declares it
        Reply reply;
    };
    // The last library is larger than a piece the download writes at once: its ".part" is made
    // and written before the body runs past the declared size.
    const std::size_t written_piece = 320 * 1024;
    const Case cases[] = {
        {"endless body", s.library.size(), {.body = std::string(64 * 1024, 'l'), .endless = true}},
        {"declared longer", s.library.size(), {.body = s.library + "and more"}},
        {"endless body past a written piece", written_piece, {.body = std::string(64 * 1024, 'l'), .endless = true}},
    };
    int id = 3;
    for (const Case& c : cases) {
        s.library = std::string(c.library_size, 'b');
        s.server.on(fmt::format("/v1/{}.json", kGameVersion), {.body = s.version_record()});
        s.server.on("/libs/lib-1.0.jar", c.reply);
        host.send(launch_call(id));
        const std::string oversized = fmt::format(
            R"({{"code":"NETWORK_ERROR","message":"com/example/lib/1.0/lib-1.0.jar → ответ больше ожидаемых {} байт"}})",
            c.library_size);
        EXPECT_EQ(host.reply_text(id), fmt::format(R"({{"id":{},"error":{}}})", id, oversized)) << c.what;
        EXPECT_FALSE(std::filesystem::exists(library)) << c.what;
        // No leftovers: no ".part" kept beside the library.
        std::vector<std::string> leftovers;
        for (const auto& entry : std::filesystem::directory_iterator(library.parent_path()))
            leftovers.push_back(entry.path().filename().string());
        EXPECT_EQ(leftovers, std::vector<std::string>{}) << c.what;
        ++id;
    }
    EXPECT_EQ(host.finish(), 0);
}

// Large archives go through the host without being held in memory: a JDK whose checksum fails,
// a natives jar, a loader installer.
TEST(BoundsHost, LargeArchivesAreReadFromTheirFiles) {
    constexpr std::size_t kLarge = 120u << 20;
    LaunchServices s;
    std::string big(kLarge, '\x5a');
    const std::string jdk = make_archive(ArchiveFormat::zip_stored, {file_entry("jdk-21/lib/modules", big)});
    serve_jdk(s.server, jdk, metadata_with_checksum(std::string(64, 'a'), s.server.url(kArchivePath)));
    s.serve_natives(make_archive(ArchiveFormat::zip_stored,
                                 {file_entry("linux/x64/org/lwjgl/liblwjgl.so", "native code"), file_entry("big.so", big)}));
    s.server.on(
        "/forge-repo/net/minecraftforge/forge/maven-metadata.xml",
        {.body =
             "<metadata><versioning><versions><version>1.21.1-52.0.16</version></versions></versioning></metadata>"});
    s.server.on("/forge-repo/net/minecraftforge/forge/1.21.1-52.0.16/forge-1.21.1-52.0.16-installer.jar",
                {.body = make_archive(
                     ArchiveFormat::zip_stored,
                     {file_entry("maven/big.jar", big), file_entry("install_profile.json", "{}"),
                      file_entry("version.json",
                                 R"({"id":"1.21.1-forge-52.0.16","inheritsFrom":"1.21.1","mainClass":"StandInLoader",)"
                                 R"("libraries":[]})")})});
    big = std::string();

    HostSession host({"--endpoints", write_endpoints(s).string()});
    host.send(kSaveSettings);
    ASSERT_EQ(host.reply_text(1), ok_reply(1));

    host.send(R"({"id":2,"cmd":"download_java","args":{}})");
    const std::string java = host.reply_text(2);
    EXPECT_NE(java.find(R"("code":"JAVA_INSTALL_FAILED","message":"Контрольная сумма JDK не совпадает)"),
              std::string::npos)
        << java.substr(0, 300);

    host.send(launch_call(3));
    EXPECT_EQ(host.reply_text(3), ok_reply(3));
    EXPECT_EQ(std::filesystem::file_size(s.natives_dir() / "big.so"), kLarge);
    EXPECT_TRUE(host.log_line("Игра завершилась, код: 3"));

    host.send(fmt::format(R"({{"id":4,"cmd":"install_modloader","args":{{"instanceId":"{}","loader":"forge"}}}})",
                          kInstanceId));
    const std::string installed = host.reply_text(4);
    EXPECT_NE(installed.find(R"("ok":{)"), std::string::npos) << installed;
    for (const auto& entry : std::filesystem::directory_iterator(s.instance_dir()))
        EXPECT_FALSE(entry.path().filename().string().starts_with("installer.jar")) << entry.path();

    // Under Wine the host's resident memory holds Wine's own: the bound holds on Linux.
    if (!host_is_windows()) {
        const long peak = host_peak_kib();
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 100 * 1024) << "peak resident memory of the host in KiB";
    }
    EXPECT_EQ(host.finish(), 0);
}

// After a burst of 200 calls at once the workers beyond the standing pool end.
TEST(BoundsHost, IdleWorkersEndAfterABurst) {
    if (host_is_windows()) GTEST_SKIP() << "it counts the host's threads through /proc: under Wine the host is not this "
                                          "test program's child, and its threads are counted with Wine's";
    LaunchServices s;
    HostSession host({"--endpoints", write_endpoints(s).string(), "--idle-worker-ms", "300"});
    s.server.on("/mc/game/version_manifest_v2.json", {.body = s.manifest(), .stall_head = true});
    constexpr int kCalls = 200;
    for (int id = 1; id <= kCalls; ++id) host.send(fmt::format(R"({{"id":{},"cmd":"list_versions","args":{{}}}})", id));
    ASSERT_TRUE(s.server.wait_for_stalled(16, 60s));
    // Every call waits on a worker of its own.
    eventually([] { return host_status_field("Threads") >= kCalls; }, 60s, 20ms);
    EXPECT_GE(host_status_field("Threads"), kCalls);
    s.server.release();
    for (int id = 1; id <= kCalls; ++id) ASSERT_NE(host.reply_text(id).find(R"("ok":[)"), std::string::npos) << id;

    long threads = 0;
    eventually(
        [&] {
            threads = host_status_field("Threads");
            return threads <= 16;
        },
        60s, 50ms);
    EXPECT_LE(threads, 16);
    EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace hadrel::testing
