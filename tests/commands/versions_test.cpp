// list_versions through the dispatcher against a fake metadata service.

#include <gtest/gtest.h>

#include <future>

#include "commands/dispatcher.hpp"
#include "app/app_handle.hpp"
#include "support/fake_server.hpp"
#include "support/loopback_endpoints.hpp"
#include "support/recording_sink.hpp"
#include "versions/manifest_fetch.hpp"

namespace hadrel::testing {
namespace {

// This is the manifest path the fake server answers on, under the game metadata endpoint.
constexpr std::string_view kPath = "/mc/game/version_manifest_v2.json";

// This builds one manifest entry. The doubled braces are literal braces for fmt, and url and time
// are derived from the id, so an expected entry can be rebuilt exactly.
std::string summary(std::string_view id, std::string_view type, std::string_view release_time) {
    return fmt::format(R"({{"id":"{}","type":"{}","url":"https://meta.example/v/{}.json","time":"t-{}","releaseTime":"{}"}})",
                       id, type, id, id, release_time);
}

// The entries are joined with commas. The "latest" block is fixed, because a manifest without it
// fails to decode (see the failure cases).
std::string manifest(const std::vector<std::string>& versions) {
    std::string list;
    for (const auto& v : versions) list += (list.empty() ? "" : ",") + v;
    return R"({"latest":{"release":"1.21.4","snapshot":"25w02a"},"versions":[)" + list + "]}";
}

// The runner is declared before the dispatcher, and app and state before both, so everything the
// dispatcher is built from already exists when it is constructed.
class ListVersionsTest : public ::testing::Test {
protected:
    ListVersionsTest() {
        clear_proxy_environment();
        state.endpoints = loopback_endpoints(server.base_url());
    }

    commands::Reply call() {
        std::promise<commands::Reply> reply;
        commands::Invocation inv{"list_versions", *json::parse_value("{}"),
                                 [&reply](commands::Reply r) { reply.set_value(std::move(r)); }};
        EXPECT_TRUE(dispatcher.invoke_handler(inv));
        return reply.get_future().get();
    }

    FakeServer server;
    RecordingSink sink;
    AppHandle app{sink};
    AppState state;
    TaskRunner runner;
    commands::Dispatcher dispatcher{app, state, runner};
};

// Eight entries go in and four come out. The snapshot, 1.21-rc1, 1.20.6 and 26.5 are dropped, and
// the rest are sorted newest releaseTime first. 1.21.1 and 1.21 share a release time and come out
// in that order.
TEST_F(ListVersionsTest, AnswersSupportedReleasesNewestFirst) {
    server.on(std::string(kPath), Reply{.body = manifest({
                                            summary("25w02a", "snapshot", "2025-01-08T12:00:00+00:00"),
                                            summary("1.21.4", "release", "2024-12-03T10:12:57+00:00"),
                                            summary("1.21.1", "release", "2024-08-08T12:24:45+00:00"),
                                            summary("1.21-rc1", "release", "2024-08-07T00:00:00+00:00"),
                                            summary("1.20.6", "release", "2024-04-29T12:00:00+00:00"),
                                            summary("1.21", "release", "2024-08-08T12:24:45+00:00"),
                                            summary("26.5", "release", "2030-01-01T00:00:00+00:00"),
                                            summary("26.4", "release", "2029-01-01T00:00:00+00:00"),
                                        })});
    const auto r = call();
    ASSERT_EQ(r.kind, commands::Reply::Kind::ok) << r.body;
    EXPECT_EQ(r.body, "[" + summary("26.4", "release", "2029-01-01T00:00:00+00:00") + "," +
                          summary("1.21.4", "release", "2024-12-03T10:12:57+00:00") + "," +
                          summary("1.21.1", "release", "2024-08-08T12:24:45+00:00") + "," +
                          summary("1.21", "release", "2024-08-08T12:24:45+00:00") + "]");
    EXPECT_TRUE(sink.events().empty());  // nothing is logged
}

// A release whose id could not name a folder is never offered: it could never be launched.
TEST_F(ListVersionsTest, LeavesOutIdsThatAreNoPlainFileNames) {
    // The slash, backslash and colon ids would have sorted first by their "2025" release time, but
    // only 1.21.9 survives.
    server.on(std::string(kPath), Reply{.body = manifest({
                                            summary("1.21.0/../../../../OUT/net-version", "release", "2025"),
                                            summary("1.21\\\\x", "release", "2025"),
                                            summary("1.21:x", "release", "2025"),
                                            summary("1.21.9", "release", "2024"),
                                        })});
    const auto r = call();
    ASSERT_EQ(r.kind, commands::Reply::Kind::ok) << r.body;
    EXPECT_EQ(r.body, "[" + summary("1.21.9", "release", "2024") + "]");
}

TEST_F(ListVersionsTest, NoSupportedReleaseIsAnEmptyList) {
    server.on(std::string(kPath), Reply{.body = manifest({summary("1.20", "release", "2023")})});
    const auto r = call();
    ASSERT_EQ(r.kind, commands::Reply::Kind::ok);
    EXPECT_EQ(r.body, "[]");
}

// Every failure becomes network_error with the client's own text. The cases are a 404, a 503, a
// body that is not JSON, trailing text, a missing "latest", an entry with only an id, and a reply
// dropped part way through with drop_after 10.
TEST_F(ListVersionsTest, FailuresAreNetworkErrorsWithTheClientsText) {
    const std::string url = server.url(std::string(kPath));
    struct Case {
        Reply reply;
        std::string message;
    };
    const std::vector<Case> cases = {
        {Reply{.status = 404}, "HTTP status client error (404 Not Found) for url (" + url + ")"},
        {Reply{.status = 503, .body = "busy"}, "HTTP status server error (503 Service Unavailable) for url (" + url + ")"},
        {Reply{.body = "<html>maintenance</html>"}, "error decoding response body"},
        {Reply{.body = manifest({}) + " trailing"}, "error decoding response body"},
        {Reply{.body = R"({"versions":[]})"}, "error decoding response body"},  // no `latest`
        {Reply{.body = manifest({R"({"id":"1.21"})"})}, "error decoding response body"},
        {Reply{.body = manifest({}), .drop_after = 10}, "request or response body error"},
    };
    for (const auto& c : cases) {
        server.on(std::string(kPath), c.reply);
        const auto r = call();
        ASSERT_EQ(r.kind, commands::Reply::Kind::error) << c.message;
        EXPECT_EQ(r.body, serialize_launcher_error(new_launcher_error(ErrorCode::network_error, c.message)));
    }
}

TEST_F(ListVersionsTest, UnreachableServiceIsASendError) {
    // A server is started and destroyed only to learn a local port that then has nothing behind
    // it.
    int port = 0;
    {
        FakeServer gone;
        port = gone.port();
    }
    state.endpoints.game_meta = "http://127.0.0.1:" + std::to_string(port);
    const auto r = call();
    ASSERT_EQ(r.kind, commands::Reply::Kind::error);
    // The message carries the full URL, made from the endpoint followed by the manifest path.
    EXPECT_EQ(r.body, serialize_launcher_error(new_launcher_error(
                          ErrorCode::network_error,
                          "error sending request for url (" + state.endpoints.game_meta + std::string(kPath) + ")")));
}

// This calls fetch_version_manifest directly, with no proxy. The old_beta entry is kept here, so
// the filtering belongs to list_versions and not to the fetch.
TEST(FetchVersionManifest, ReadsTheWholeManifest) {
    FakeServer server;
    server.on(std::string(kPath), Reply{.body = manifest({summary("b1.7.3", "old_beta", "2011")})});
    const net::HttpClient client(net::ClientSettings{std::nullopt, net::ProxyConfig{}});
    auto m = fetch_version_manifest(client, server.base_url());
    ASSERT_TRUE(m) << m.error().message;
    EXPECT_EQ(m->latest.release, "1.21.4");
    ASSERT_EQ(m->versions.size(), 1u);
    EXPECT_EQ(m->versions[0].url, "https://meta.example/v/b1.7.3.json");
}

}  // namespace
}  // namespace hadrel::testing
