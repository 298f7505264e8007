// Every wait of a request ends, through the real test host against loopback services that hold
// their replies: a cancel ends a launch stalled at any request, a stalled or endless reply to
// list_versions ends by itself, and the host's memory stays bounded meanwhile.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <string>

#include <fmt/format.h>

#include "host/file_io.hpp"
#include "integration/host_calls.hpp"
#include "integration/host_process.hpp"
#include "json/json.hpp"
#include "support/jdk_fixture.hpp"
#include "support/launch_services.hpp"
#include "support/loopback_endpoints.hpp"

namespace hadrel::testing {
namespace {

using namespace std::chrono_literals;

// The repository library without a digest in the record: its digest is "{url}.sha1".
constexpr std::string_view kExtraJarPath = "/maven/net/example/extra/1.0/extra-1.0.jar";
constexpr std::string_view kExtraBytes = "extra library bytes";


// The record of LaunchServices with the extra library, asking for Java `major`.
std::string record_with_extra_library(const LaunchServices& s, int major) {
    std::string record = s.version_record();
    const std::string libraries = "\"libraries\":[";
    record.insert(record.find(libraries) + libraries.size(),
                  fmt::format(R"({{"name":"net.example:extra:1.0","url":"{}/maven/"}},)", s.server.base_url()));
    const std::string java = "\"majorVersion\":17";
    record.replace(record.find(java), java.size(), fmt::format("\"majorVersion\":{}", major));
    return record;
}

std::filesystem::path write_endpoints(const LaunchServices& s) {
    const auto file = s.folders.root() / "endpoints.json";
    auto named = loopback_endpoints(s.server.base_url());
    named.game_assets = s.server.url("/assets");
    EXPECT_TRUE(host::write_file(file, endpoints_file_text(named)));
    return file;
}

// The peak resident memory of the process whose command line names `text`, in bytes; 0 if none.
std::uint64_t peak_memory_of_process_naming(const std::string& text) {
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        if (host::read_file(entry.path() / "cmdline").value_or("").find(text) == std::string::npos) continue;
        const std::string status = host::read_file(entry.path() / "status").value_or("");
        const auto at = status.find("VmHWM:");
        if (at == std::string::npos) continue;
        return std::stoull(status.substr(at + 6)) * 1024;
    }
    return 0;
}

TEST(RequestsHost, CancelEndsALaunchStalledAtAnyRequestAndPlayIsAcceptedAgain) {
    LaunchServices s;
    const std::string sha1_path = std::string(kExtraJarPath) + ".sha1";
    s.server.on(std::string(kExtraJarPath), {.body = std::string(kExtraBytes)});
    s.server.on(sha1_path, {.body = bytes_sha1_hex(kExtraBytes) + "  extra-1.0.jar\n"});
    const std::string record_path = fmt::format("/v1/{}.json", kGameVersion);
    const std::string archive = "not really a JDK, never sent whole";
    // The JDK of the major the record below asks for, which no Java on the machine meets.
    constexpr StandInJdk kJdk99{99, "jdk-99+1", R"(openjdk version "99" 2099-03-17)", "jdk-99+1",
                                "/files/OpenJDK99U-jdk_x64_linux_hotspot_99_1.tar.gz"};
    serve_jdk(s.server, archive, metadata_with_checksum(std::string(64, 'a'), s.server.url(kJdk99.archive_path), kJdk99),
              kJdk99);

    HostSession host({"--endpoints", write_endpoints(s).string()});
    host.send(R"({"id":1,"cmd":"save_settings","args":{"settings":{"memoryMb":256,"javaPath":)" + json_string(machine_java()) +
              R"(,"javaAuto":false,"windowWidth":1280,"windowHeight":720,"jvmArgs":"-XX:+UseSerialGC","accessToken":""}}})");
    ASSERT_EQ(host.reply_text(1), R"({"id":1,"ok":null})");

    // Each case's Play follows the previous one's "CANCELLED" at once, so reaching its stall shows
    // that Play was accepted again.
    struct Case {
        const char* what;
        std::function<void()> stall;
    };
    const Case cases[] = {
        {"manifest", [&] { s.server.on("/mc/game/version_manifest_v2.json", {.body = s.manifest(), .stall_head = true}); }},
        {"version record",
         [&] {
             s.server.on("/mc/game/version_manifest_v2.json", {.body = s.manifest()});
             s.server.on(record_path, {.body = s.version_record(), .stall_head = true});
         }},
        {"companion digest",
         [&] {
             s.server.on(record_path, {.body = record_with_extra_library(s, 17)});
             s.server.on(sha1_path, {.body = bytes_sha1_hex(kExtraBytes), .stall_head = true});
         }},
        {"JDK transfer",
         [&] {
             s.server.on(sha1_path, {.body = bytes_sha1_hex(kExtraBytes) + "  extra-1.0.jar\n"});
             s.server.on(record_path, {.body = record_with_extra_library(s, 99)});  // no Java here is new enough
             s.server.on(std::string(kJdk99.archive_path), {.body = archive, .stall_after = 5});
         }},
    };
    int id = 10;
    std::size_t stalled = 0;
    for (const Case& c : cases) {
        c.stall();
        host.send(launch_call(id));
        ASSERT_TRUE(s.server.wait_for_stalled(++stalled, 60s)) << c.what;
        const auto cancelled_at = std::chrono::steady_clock::now();
        host.send(cancel_call(id + 1));
        EXPECT_EQ(host.reply_text(id),
                  fmt::format(R"({{"id":{},"error":{{"code":"CANCELLED","message":"Запуск отменён"}}}})", id))
            << c.what;
        // The stalls last until the test releases them: "CANCELLED" itself shows the cancel ended
        // the wait; the bound only keeps a cancel from lagging far behind the user.
        EXPECT_LT(std::chrono::steady_clock::now() - cancelled_at, 15s) << c.what;
        EXPECT_EQ(host.reply_text(id + 1), fmt::format(R"({{"id":{},"ok":null}})", id + 1));
        id += 2;
    }

    // Nothing stalls now: Play starts the game, and the verified digest is kept beside its file.
    s.server.on(record_path, {.body = record_with_extra_library(s, 17)});
    host.send(launch_call(id));
    ASSERT_EQ(host.reply_text(id), fmt::format(R"({{"id":{},"ok":null}})", id));
    ASSERT_TRUE(host.log_line("Игра завершилась, код: 3"));
    const auto extra_jar = s.game_dir() / "libraries/net/example/extra/1.0/extra-1.0.jar";
    EXPECT_EQ(host::read_file(extra_jar).value_or(""), kExtraBytes);
    EXPECT_EQ(host::read_file(extra_jar.string() + ".sha1").value_or(""), bytes_sha1_hex(kExtraBytes) + "\n");

    // A launch with every file in place asks for no digest.
    const std::size_t digest_requests = s.server.requests(sha1_path);
    host.send(launch_call(id + 1));
    ASSERT_EQ(host.reply_text(id + 1), fmt::format(R"({{"id":{},"ok":null}})", id + 1));
    ASSERT_TRUE(host.log_line("Игра завершилась, код: 3", 2));
    EXPECT_EQ(s.server.requests(sha1_path), digest_requests);
    EXPECT_EQ(host.finish(), 0);
}

// list_versions against a manifest that never ends, then one that never comes.
TEST(RequestsHost, EndlessAndStalledRepliesEndByThemselves) {
    LaunchServices s;
    const auto endpoints = write_endpoints(s);
    HostSession host({"--endpoints", endpoints.string(), "--stall-limit-ms", "1500"});

    s.server.on("/mc/game/version_manifest_v2.json", {.body = std::string(64 * 1024, ' '), .endless = true});
    host.send(R"({"id":1,"cmd":"list_versions","args":{}})");
    EXPECT_EQ(host.reply_text(1),
              R"({"id":1,"error":{"code":"NETWORK_ERROR","message":"error decoding response body"}})");
    // Under Wine the host's resident memory holds Wine's own: the bound holds on Linux.
    if (!host_is_windows()) {
        const std::uint64_t peak = peak_memory_of_process_naming(endpoints.string());
        EXPECT_GT(peak, 0u);
        EXPECT_LT(peak, 256u * 1024 * 1024);
    }

    s.server.on("/mc/game/version_manifest_v2.json", {.body = s.manifest(), .stall_head = true});
    host.send(R"({"id":2,"cmd":"list_versions","args":{}})");
    EXPECT_EQ(host.reply_text(2), R"({"id":2,"error":{"code":"NETWORK_ERROR","message":"operation timed out"}})");
    s.server.release();
    EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace hadrel::testing
