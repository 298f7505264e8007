// The digest of a library without one, fetched from its repository's ".sha1" file.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <vector>

#include "download/companion_sha1.hpp"
#include "host/file_io.hpp"
#include "host/sha1.hpp"
#include "support/fake_server.hpp"
#include "support/temp_dir.hpp"

namespace hadrel::testing {
namespace {

const std::string kDigest = "073d7b3086e14beb604ced229c302feff6449723";

TEST(ParseCompanionSha1, Table) {
    struct Case {
        std::string body;
        std::optional<std::string> expected;
    };
    const Case cases[] = {
        {kDigest, kDigest},
        {kDigest + "\n", kDigest},
        {"  " + kDigest + "  asm-9.7.jar\r\n", kDigest},
        {"073D7B3086E14BEB604CED229C302FEFF6449723", "073D7B3086E14BEB604CED229C302FEFF6449723"},
        {kDigest.substr(0, 39), std::nullopt},
        {"", std::nullopt},
        {"<html>not found</html>", std::nullopt},
        {"z" + kDigest.substr(1), std::nullopt},
    };
    for (const Case& c : cases) EXPECT_EQ(parse_companion_sha1(c.body), c.expected) << c.body;
}

class FetchCompanionSha1 : public ::testing::Test {
protected:
    void SetUp() override { clear_proxy_environment(); }

    DownloadItem item(const std::string& path) {
        return DownloadItem{server.url(path), dir.path() / path.substr(1), "", path.substr(1), 0};
    }
    Expected<std::vector<std::size_t>> fetch(std::vector<DownloadItem>& items,
                                             const std::vector<UnverifiedLibrary>& unverified) {
        return fetch_companion_sha1(items, unverified, client, tracker);
    }

    TempDir dir;
    FakeServer server;
    std::stop_source cancel;
    ProgressTracker tracker{cancel.get_token()};
    net::HttpClient client;
};

TEST_F(FetchCompanionSha1, FillsTheMarkedItemsAndCountsThem) {
    server.on("/a.jar.sha1", Reply{.body = kDigest + "  a.jar\n"});
    std::vector<DownloadItem> items = {item("/a.jar"), item("/b.jar")};
    const auto fetched = fetch(items, {{0, "g:a:1"}});
    ASSERT_TRUE(fetched) << fetched.error().message;
    EXPECT_EQ(*fetched, std::vector<std::size_t>{0});
    EXPECT_EQ(items[0].sha1, kDigest);
    EXPECT_EQ(items[1].sha1, "");
    EXPECT_EQ(server.requests("/b.jar.sha1"), 0u);
    const ProgressPayload progress = tracker.payload(0);
    EXPECT_EQ(progress.phase, "download");
    EXPECT_EQ(progress.loaded, 1u);
    EXPECT_EQ(progress.total, 1u);
}

TEST_F(FetchCompanionSha1, AFailureNamesTheLibrary) {
    server.on("/garbage.jar.sha1", Reply{.body = "not a digest"});
    server.on("/endless.jar.sha1", Reply{.body = std::string(4096, ' '), .endless = true});
    struct Case {
        std::string path;
        std::string message;
    };
    const Case cases[] = {
        {"/missing.jar", "g:missing:1: HTTP status client error (404 Not Found) for url (" +
                             server.url("/missing.jar.sha1") + ")"},
        {"/garbage.jar", "g:garbage:1: error decoding response body"},
        {"/endless.jar", "g:endless:1: error decoding response body"},
    };
    for (const Case& c : cases) {
        std::vector<DownloadItem> items = {item(c.path)};
        const std::string name = c.path.substr(1, c.path.find('.') - 1);
        const auto got = fetch(items, {{0, "g:" + name + ":1"}});
        ASSERT_FALSE(got) << c.path;
        EXPECT_EQ(got.error(), new_launcher_error(ErrorCode::network_error, c.message));
        EXPECT_EQ(items[0].sha1, "");
    }
}

TEST_F(FetchCompanionSha1, AtMostEightAtOnce) {
    std::vector<DownloadItem> items;
    std::vector<UnverifiedLibrary> unverified;
    for (int i = 0; i < 12; ++i) {
        const std::string path = "/lib" + std::to_string(i) + ".jar";
        server.on(path + ".sha1", Reply{.body = kDigest});
        items.push_back(item(path));
        unverified.push_back({items.size() - 1, "g:lib:" + std::to_string(i)});
    }
    server.hold_until_in_flight(8, std::chrono::seconds(5));
    const auto fetched = fetch(items, unverified);
    ASSERT_TRUE(fetched);
    EXPECT_EQ(fetched->size(), 12u);
    EXPECT_EQ(server.max_in_flight(), 8u);
}

// A digest kept beside a file that is there and matches it replaces the request; a missing file's
// is fetched.
TEST_F(FetchCompanionSha1, KeptDigestsOfPresentFiles) {
    server.on("/gone.jar.sha1", Reply{.body = kDigest});
    std::vector<DownloadItem> items = {item("/here.jar"), item("/gone.jar")};
    const std::string here = bytes_sha1_hex("bytes");
    ASSERT_TRUE(host::write_file(items[0].path, "bytes"));
    ASSERT_TRUE(host::write_file(kept_sha1_path(items[0].path), here + "\n"));
    ASSERT_TRUE(host::write_file(kept_sha1_path(items[1].path), std::string(40, 'b') + "\n"));

    const auto fetched = fetch(items, {{0, "g:here:1"}, {1, "g:gone:1"}});
    ASSERT_TRUE(fetched);
    EXPECT_EQ(*fetched, std::vector<std::size_t>{1});
    EXPECT_EQ(items[0].sha1, here);
    EXPECT_EQ(items[1].sha1, kDigest);
    EXPECT_EQ(server.total_requests(), 1u);

    keep_companion_sha1(items, *fetched);
    EXPECT_EQ(host::read_file(kept_sha1_path(items[1].path)).value_or(""), kDigest + "\n");
}

// A kept digest is a cache: one that does not match its file (a damaged digit, an unreadable
// text) is asked of the repository again, whose answer decides and is kept in its place.
TEST_F(FetchCompanionSha1, AKeptDigestThatDisagreesWithItsFileIsFetchedAgain) {
    const std::string real = bytes_sha1_hex("library bytes");
    std::string damaged = real;
    damaged[0] = damaged[0] == '0' ? '1' : '0';
    const std::string kept_texts[] = {damaged + "\n", "garbage\n", ""};
    for (const std::string& kept : kept_texts) {
        server.on("/lib.jar.sha1", Reply{.body = real + "  lib.jar\n"});
        std::vector<DownloadItem> items = {item("/lib.jar")};
        ASSERT_TRUE(host::write_file(items[0].path, "library bytes"));
        ASSERT_TRUE(host::write_file(kept_sha1_path(items[0].path), kept));
        const std::size_t before = server.requests("/lib.jar.sha1");

        const auto fetched = fetch(items, {{0, "g:lib:1"}});
        ASSERT_TRUE(fetched) << kept;
        EXPECT_EQ(*fetched, std::vector<std::size_t>{0}) << kept;
        EXPECT_EQ(items[0].sha1, real) << kept;
        EXPECT_EQ(server.requests("/lib.jar.sha1"), before + 1) << kept;
        keep_companion_sha1(items, *fetched);
        EXPECT_EQ(host::read_file(kept_sha1_path(items[0].path)).value_or(""), real + "\n") << kept;
    }
}

TEST_F(FetchCompanionSha1, CancelEndsAStalledRequest) {
    server.on("/slow.jar.sha1", Reply{.body = kDigest, .stall_head = true});
    std::vector<DownloadItem> items = {item("/slow.jar")};
    auto running = std::async(std::launch::async, [&] { return fetch(items, {{0, "g:slow:1"}}); });
    ASSERT_TRUE(server.wait_for_stalled(1, std::chrono::seconds(30)));
    cancel.request_stop();
    ASSERT_EQ(running.wait_for(std::chrono::seconds(5)), std::future_status::ready);
    const auto got = running.get();
    ASSERT_FALSE(got);
    EXPECT_EQ(got.error(), launch_cancelled_error());
    server.release();
}

}  // namespace
}  // namespace hadrel::testing
