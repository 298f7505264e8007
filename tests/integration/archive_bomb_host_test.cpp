// Small archives that unpack to gigabytes, through the real test host: each ends in "UNZIP_ERROR"
// and the host's peak resident memory stays far below what the archives unpack to.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "host/file_io.hpp"
#include "integration/host_calls.hpp"
#include "integration/host_process.hpp"
#include "json/json.hpp"
#include "support/archive_maker.hpp"
#include "support/launch_services.hpp"
#include "support/loopback_endpoints.hpp"

namespace hadrel::testing {
namespace {

TEST(ArchiveBombHost, BombsEndInUnzipErrorWithBoundedMemory) {
    LaunchServices s;
    const auto endpoints = s.folders.root() / "endpoints.json";
    auto named = loopback_endpoints(s.server.base_url());
    named.game_assets = s.server.url("/assets");
    named.forge_maven = s.server.url("/forge-repo");
    ASSERT_TRUE(host::write_file(endpoints, endpoints_file_text(named)));
    HostSession host({"--endpoints", endpoints.string()});
    host.send(R"({"id":1,"cmd":"save_settings","args":{"settings":{"memoryMb":256,"javaPath":)" + json_string(machine_java()) +
              R"(,"javaAuto":false,"windowWidth":1280,"windowHeight":720,"jvmArgs":"","accessToken":""}}})");
    ASSERT_EQ(host.reply_text(1), R"({"id":1,"ok":null})");

    const std::string total_error =
        R"({"code":"UNZIP_ERROR","message":"Архив распаковывается больше чем в 64 МБ: распаковка остановлена"})";
    // A natives jar of one 512 MB entry, then one of many entries that only together unpack to
    // more than the limit.
    std::vector<ZeroEntry> many;
    for (int i = 0; i < 16; ++i) many.push_back({fmt::format("n{}.dll", i), 32ull << 20});
    int id = 2;
    for (const std::string& natives : {make_zip_of_zeros({{"autostart.desktop", 512ull << 20}}), make_zip_of_zeros(many)}) {
        ASSERT_LT(natives.size(), 640u << 10);
        s.serve_natives(natives);
        host.send(launch_call(id));
        EXPECT_EQ(host.reply_text(id), fmt::format(R"({{"id":{},"error":{}}})", id, total_error));
        ++id;
    }
    std::uintmax_t written = 0;
    for (const auto& file : std::filesystem::directory_iterator(s.natives_dir())) written += file.file_size();
    EXPECT_LE(written, 2 * (64ull << 20));

    // A Forge installer whose "version.json" is 512 MB.
    s.server.on("/forge-repo/net/minecraftforge/forge/maven-metadata.xml",
                {.body = "<metadata><versioning><versions><version>1.21.1-52.0.16</version></versions></versioning></metadata>"});
    s.server.on("/forge-repo/net/minecraftforge/forge/1.21.1-52.0.16/forge-1.21.1-52.0.16-installer.jar",
                {.body = make_zip_of_zeros({{"install_profile.json", 2}, {"version.json", 512ull << 20}})});
    host.send(fmt::format(R"({{"id":{},"cmd":"install_modloader","args":{{"instanceId":"{}","loader":"forge"}}}})", id,
                          kInstanceId));
    EXPECT_EQ(host.reply_text(id),
              fmt::format(R"({{"id":{},"error":{{"code":"UNZIP_ERROR","message":"Файл «version.json» в архиве больше 16 МБ"}}}})", id));

    // Under Wine the host's resident memory holds Wine's own: the bound holds on Linux.
    if (!host_is_windows()) {
        const long peak = host_peak_kib();
        EXPECT_GT(peak, 0);
        EXPECT_LT(peak, 256 * 1024) << "peak resident memory of the host in KiB";
    }
    EXPECT_EQ(host.finish(), 0);
}

}  // namespace
}  // namespace hadrel::testing
