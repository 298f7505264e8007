// The digest of a library without one, fetched from its repository's ".sha1" file.

#include <gtest/gtest.h>

#include <vector>

#include "download/companion_sha1.hpp"
#include "support/fake_server.hpp"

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

    DownloadItem item(const std::string& path) { return DownloadItem{server.url(path), "/x", "", path, 0}; }

    FakeServer server;
    net::HttpClient client;
};

TEST_F(FetchCompanionSha1, FillsTheMarkedItems) {
    server.on("/a.jar.sha1", Reply{.body = kDigest + "  a.jar\n"});
    std::vector<DownloadItem> items = {item("/a.jar"), item("/b.jar")};
    const std::vector<std::size_t> unverified = {0};
    ASSERT_TRUE(fetch_companion_sha1(items, unverified, client));
    EXPECT_EQ(items[0].sha1, kDigest);
    EXPECT_EQ(items[1].sha1, "");
    EXPECT_EQ(server.requests("/b.jar.sha1"), 0u);
}

TEST_F(FetchCompanionSha1, NoDigestNoDownload) {
    server.on("/garbage.jar.sha1", Reply{.body = "not a digest"});
    std::vector<DownloadItem> items = {item("/missing.jar"), item("/garbage.jar")};

    const auto missing = fetch_companion_sha1(items, std::vector<std::size_t>{0}, client);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              new_launcher_error(ErrorCode::network_error, "HTTP status client error (404 Not Found) for url (" +
                                                               server.url("/missing.jar.sha1") + ")"));

    const auto garbage = fetch_companion_sha1(items, std::vector<std::size_t>{1}, client);
    ASSERT_FALSE(garbage);
    EXPECT_EQ(garbage.error(), new_launcher_error(ErrorCode::network_error, "error decoding response body"));
    EXPECT_EQ(items[1].sha1, "");
}

}  // namespace
}  // namespace hadrel::testing
