// The HTTP client against loopback fakes: bodies, failure texts, redirects, schemes, streaming.

#include <gtest/gtest.h>

#include <atomic>
#include <future>
#include <memory>
#include <new>

#include "base/error.hpp"

#include "net/http_client.hpp"
#include "net/url.hpp"
#include "support/fake_server.hpp"

namespace hadrel::testing {
namespace {

using net::HttpClient;
using net::TransferEnd;

// No proxy whatever the environment says.
HttpClient direct_client() { return HttpClient(net::ClientSettings{std::nullopt, net::ProxyConfig{}}); }

// A port on 127.0.0.1 where nothing listens.
int closed_port() {
    int port = 0;
    {
        FakeServer gone;
        port = gone.port();
    }
    return port;
}

class RecordingSink final : public net::BodySink {
public:
    bool on_head(const net::ResponseHead& h) override {
        heads.push_back(h);
        return stop_at_head == false;
    }
    bool on_chunk(std::string_view bytes) override {
        body.append(bytes);
        ++chunks;
        return true;
    }
    std::vector<net::ResponseHead> heads;
    std::string body;
    int chunks = 0;
    bool stop_at_head = false;
};

TEST(HttpClient, ReadsAWholeBodyAndSendsNoHeadersOfItsOwn) {
    FakeServer server;
    server.on("/doc.json", Reply{.body = "{\"a\":1}"});
    auto body = direct_client().get_bytes(server.url("/doc.json"));
    ASSERT_TRUE(body) << body.error().text;
    EXPECT_EQ(*body, "{\"a\":1}");
    const auto sent = server.request_headers();
    ASSERT_EQ(sent.size(), 1u);
    for (const auto& [name, value] : sent[0]) {
        EXPECT_TRUE(name == "Host" || name == "Accept" || name == "REMOTE_ADDR" || name == "REMOTE_PORT" ||
                    name == "LOCAL_ADDR" || name == "LOCAL_PORT")
            << name << ": " << value;
    }
}

TEST(HttpClient, ErrorStatusesNameStatusReasonAndUrl) {
    FakeServer server;
    struct Case {
        int status;
        std::string text;
    };
    const std::vector<Case> cases = {
        {404, "HTTP status client error (404 Not Found) for url (" + server.url("/s") + ")"},
        {400, "HTTP status client error (400 Bad Request) for url (" + server.url("/s") + ")"},
        {429, "HTTP status client error (429 Too Many Requests) for url (" + server.url("/s") + ")"},
        {503, "HTTP status server error (503 Service Unavailable) for url (" + server.url("/s") + ")"},
        {599, "HTTP status server error (599 <unknown status code>) for url (" + server.url("/s") + ")"},
    };
    for (const auto& c : cases) {
        server.on("/s", Reply{.status = c.status, .body = "nope"});
        auto body = direct_client().get_bytes(server.url("/s"));
        ASSERT_FALSE(body) << c.status;
        EXPECT_EQ(body.error().text, c.text);
    }
    // Below 400 and above 599 are no failures.
    server.on("/s", Reply{.status = 304});
    EXPECT_TRUE(direct_client().get_bytes(server.url("/s")));
}

TEST(HttpClient, ConnectionRefusedIsASendErrorWithTheNormalisedUrl) {
    const int port = closed_port();
    const std::string base = "http://127.0.0.1:" + std::to_string(port);
    auto body = direct_client().get_bytes(base);
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().text, "error sending request for url (" + base + "/)");
}

TEST(HttpClient, ConnectionDroppedInTheBodyIsABodyError) {
    FakeServer server;
    server.on("/big", Reply{.body = std::string(100000, 'x'), .drop_after = 1000});
    auto body = direct_client().get_bytes(server.url("/big"));
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().text, "request or response body error");
}

TEST(HttpClient, OnlyHttpAndHttpsAreRequested) {
    struct Case {
        std::string url;
        std::string text;
    };
    const std::vector<Case> cases = {
        {"file:///etc/passwd", "builder error for url (file:///etc/passwd)"},
        {"ftp://127.0.0.1/x", "builder error for url (ftp://127.0.0.1/x)"},
        {"DATA:text/plain,hi", "builder error for url (data:text/plain,hi)"},
        {"mailto:someone@example.org", "builder error for url (mailto:someone@example.org)"},
        {"not a url", "builder error"},
        {"1http:x", "builder error"},
        {"/relative/path", "builder error"},
        {"", "builder error"},
    };
    for (const auto& c : cases) {
        auto body = direct_client().get_bytes(c.url);
        ASSERT_FALSE(body) << c.url;
        EXPECT_EQ(body.error().text, c.text) << c.url;
    }
}

TEST(HttpClient, UrlsAreRequestedAndNamedInTheirSerialisedForm) {
    FakeServer server;
    server.on("/moved", Reply{.status = 302, .headers = {{"Location", "/\xC3\xA9 b?q r"}}});
    for (const std::string path : {"/\xC3\xA9 b?q r", "/moved"}) {
        auto body = direct_client().get_bytes(server.url(path));
        ASSERT_FALSE(body);
        EXPECT_EQ(body.error().text, "HTTP status client error (404 Not Found) for url (" + server.url("/%C3%A9%20b?q%20r") + ")");
    }
    EXPECT_EQ(server.targets(), (std::vector<std::string>{"/%C3%A9%20b?q%20r", "/moved", "/%C3%A9%20b?q%20r"}));
    // Only a text that is no URL at all is a builder error without one.
    const std::pair<std::string, std::string> other_schemes[] = {{"unix:/x", "unix:/x"}, {"WS://h:80/a b", "ws://h/a%20b"}};
    for (const auto& [url, named] : other_schemes)
        EXPECT_EQ(direct_client().get_bytes(url).error().text, "builder error for url (" + named + ")");
}

TEST(HttpClient, FollowsRedirectsRelativeAndAbsoluteUpToTen) {
    FakeServer server;
    for (int i = 0; i < 10; ++i)
        server.on("/r" + std::to_string(i),
                  Reply{.status = i % 2 ? 302 : 301,
                        .headers = {{"Location", i % 2 ? server.url("/r" + std::to_string(i + 1))
                                                        : "r" + std::to_string(i + 1)}},
                        .body = "moved"});
    server.on("/r10", Reply{.body = "arrived"});
    RecordingSink sink;
    TransferEnd end = direct_client().get_stream(server.url("/r0"), sink);
    ASSERT_EQ(end.kind, TransferEnd::Kind::completed) << end.error.text;
    EXPECT_EQ(sink.body, "arrived");
    ASSERT_EQ(sink.heads.size(), 1u);
    EXPECT_EQ(sink.heads[0].status, 200);
    EXPECT_EQ(sink.heads[0].url, server.url("/r10"));

    // One more hop is one too many.
    server.on("/r10", Reply{.status = 307, .headers = {{"Location", "/r11"}}});
    server.on("/r11", Reply{.body = "too far"});
    auto body = direct_client().get_bytes(server.url("/r0"));
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().text, "error following redirect for url (" + server.url("/r10") + ")");
    EXPECT_EQ(server.requests("/r11"), 0u);
}

// A redirect whose own body never ends is followed as soon as its head is in: its body is no
// part of the answer, and reading it whole would never end.
TEST(HttpClient, ARedirectWithAnEndlessBodyReachesItsTargetAtOnce) {
    FakeServer server;
    server.on("/hop", Reply{.status = 302, .headers = {{"Location", "/target"}},
                            .body = std::string(16 * 1024, 'r'), .endless = true});
    server.on("/target", Reply{.body = "arrived"});
    // Far below the client's one-minute stall limit, which the endless body would never reach;
    // a client still reading the redirect then is ended by its stop token.
    std::stop_source give_up;
    const HttpClient client = direct_client().cancelled_by(give_up.get_token());
    auto running = std::async(std::launch::async, [&] { return client.get_bytes(server.url("/hop")); });
    const bool ended = running.wait_for(std::chrono::seconds(20)) == std::future_status::ready;
    give_up.request_stop();
    const auto body = running.get();
    ASSERT_TRUE(ended) << "the client was still reading the redirect's body";
    ASSERT_TRUE(body) << body.error().text;
    EXPECT_EQ(*body, "arrived");
    EXPECT_EQ(server.requests("/target"), 1u);
}

TEST(HttpClient, StatusErrorNamesTheUrlReachedByRedirects) {
    FakeServer server;
    server.on("/old", Reply{.status = 308, .headers = {{"Location", "/new"}}});
    auto body = direct_client().get_bytes(server.url("/old"));
    ASSERT_FALSE(body);
    EXPECT_EQ(body.error().text, "HTTP status client error (404 Not Found) for url (" + server.url("/new") + ")");
}

TEST(HttpClient, RedirectToAnotherSchemeIsRefusedBeforeSending) {
    FakeServer server;
    for (std::string target : {"file:///etc/passwd", "ftp://127.0.0.1/x", "gopher://127.0.0.1/x"}) {
        server.on("/hop", Reply{.status = 302, .headers = {{"Location", target}}});
        auto body = direct_client().get_bytes(server.url("/hop"));
        ASSERT_FALSE(body) << target;
        EXPECT_EQ(body.error().text, "builder error for url (" + target + ")");
    }
}

TEST(HttpClient, JsonThatDoesNotReadIsADecodeErrorWithoutUrl) {
    FakeServer server;
    server.on("/doc", Reply{.body = "<html>not json</html>"});
    const auto read_number = [](std::string_view s) -> std::expected<int, std::string> {
        if (s == "42") return 42;
        return std::unexpected(std::string("not a number"));
    };
    auto bad = direct_client().get_json(server.url("/doc"), read_number);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().text, "error decoding response body");

    server.on("/doc", Reply{.body = "42"});
    auto good = direct_client().get_json(server.url("/doc"), read_number);
    ASSERT_TRUE(good);
    EXPECT_EQ(*good, 42);

    // A status failure stays a status failure.
    auto missing = direct_client().get_json(server.url("/none"), read_number);
    ASSERT_FALSE(missing);
    EXPECT_TRUE(missing.error().text.starts_with("HTTP status client error (404 Not Found)"));
}

TEST(HttpClient, StreamsChunksAsTheyArrive) {
    FakeServer server;
    std::string body;
    for (int i = 0; i < 2000; ++i) body += std::to_string(i) + ",";
    server.on("/slow", Reply{.body = body, .chunked = true, .chunk_size = 1000, .chunk_delay = std::chrono::milliseconds(2)});
    RecordingSink sink;
    TransferEnd end = direct_client().get_stream(server.url("/slow"), sink);
    ASSERT_EQ(end.kind, TransferEnd::Kind::completed);
    EXPECT_EQ(sink.body, body);
    EXPECT_GT(sink.chunks, 1);
}

TEST(HttpClient, EmptyBodyStillDeliversTheHead) {
    FakeServer server;
    server.on("/empty", Reply{});
    RecordingSink sink;
    TransferEnd end = direct_client().get_stream(server.url("/empty"), sink);
    ASSERT_EQ(end.kind, TransferEnd::Kind::completed);
    ASSERT_EQ(sink.heads.size(), 1u);
    EXPECT_EQ(sink.heads[0].content_length, 0u);
    EXPECT_EQ(sink.chunks, 0);
}

TEST(HttpClient, SinkCanStopTheTransfer) {
    FakeServer server;
    server.on("/x", Reply{.body = "abc"});
    RecordingSink sink;
    sink.stop_at_head = true;
    TransferEnd end = direct_client().get_stream(server.url("/x"), sink);
    EXPECT_EQ(end.kind, TransferEnd::Kind::stopped);
    EXPECT_TRUE(sink.body.empty());
}

// A stalled reply fails once nothing arrived for the stall limit: before the head and in the body.
TEST(HttpClient, AStallEndsWithOperationTimedOut) {
    FakeServer server;
    server.on("/head", Reply{.body = "x", .stall_head = true});
    server.on("/body", Reply{.body = std::string(1000, 'x'), .stall_after = 10});
    // A slow reply whose bytes keep coming is no stall, however long it takes in all.
    std::string slow_body(30, 'x');
    server.on("/slow", Reply{.body = slow_body, .chunked = true, .chunk_size = 1,
                             .chunk_delay = std::chrono::milliseconds(50)});
    const HttpClient client = direct_client().with_stall_limit(std::chrono::milliseconds(1000));
    for (const char* path : {"/head", "/body"}) {
        auto body = client.get_bytes(server.url(path));
        ASSERT_FALSE(body) << path;
        EXPECT_EQ(body.error().text, "operation timed out") << path;
        EXPECT_FALSE(body.error().cancelled);
    }
    const HttpClient short_limit = direct_client().with_stall_limit(std::chrono::milliseconds(500));
    EXPECT_EQ(short_limit.get_bytes(server.url("/slow")).value_or(""), slow_body);
    server.release();
}

// A stop of the client's token ends a request that waits for its head or its body, and stops new ones.
TEST(HttpClient, TheCancelFlagEndsEveryRequest) {
    FakeServer server;
    server.on("/head", Reply{.body = "x", .stall_head = true});
    server.on("/body", Reply{.body = std::string(1000, 'x'), .stall_after = 10});
    for (const char* path : {"/head", "/body"}) {
        std::stop_source cancel;
        const HttpClient client = direct_client().cancelled_by(cancel.get_token());
        auto running = std::async(std::launch::async, [&] { return client.get_bytes(server.url(path)); });
        ASSERT_TRUE(server.wait_for_stalled(path == std::string("/head") ? 1 : 2, std::chrono::seconds(30)));
        cancel.request_stop();
        // Well before the client's one-minute stall limit; the error shows the flag ended it.
        ASSERT_EQ(running.wait_for(std::chrono::seconds(30)), std::future_status::ready) << path;
        const auto got = running.get();
        ASSERT_FALSE(got);
        EXPECT_TRUE(got.error().cancelled) << path;
        EXPECT_EQ(launcher_error_from_http(got.error()), launch_cancelled_error());
    }
    const std::size_t before = server.total_requests();
    std::stop_source raised;
    raised.request_stop();
    RecordingSink sink;
    EXPECT_EQ(direct_client().cancelled_by(raised.get_token()).get_stream(server.url("/x"), sink).kind,
              TransferEnd::Kind::cancelled);
    EXPECT_EQ(server.total_requests(), before) << "nothing is sent once the flag is up";
    server.release();
}

// A body over its limit stops the transfer, whether its length is declared or it never ends; a
// sink that throws ends the transfer instead of unwinding through libcurl.
TEST(HttpClient, BodiesStopAtTheirLimit) {
    FakeServer server;
    server.on("/declared", Reply{.body = std::string(2000, 'x')});
    server.on("/endless", Reply{.body = std::string(16 * 1024, 'x'), .endless = true});
    server.on("/fits", Reply{.body = std::string(1000, 'x')});
    for (const char* path : {"/declared", "/endless"}) {
        auto body = direct_client().get_bytes(server.url(path), 1000);
        ASSERT_FALSE(body) << path;
        EXPECT_EQ(body.error().text, "error decoding response body") << path;
    }
    EXPECT_EQ(direct_client().get_bytes(server.url("/fits"), 1000).value_or("").size(), 1000u);

    struct ThrowingSink final : net::BodySink {
        bool on_head(const net::ResponseHead&) override { return true; }
        bool on_chunk(std::string_view) override { throw std::bad_alloc(); }
    } throwing;
    const TransferEnd end = direct_client().get_stream(server.url("/endless"), throwing);
    EXPECT_EQ(end.kind, TransferEnd::Kind::failed);
    EXPECT_EQ(end.error.text, "request or response body error");
}

TEST(ProxyConfig, ReadsTheVariablesUpperCaseFirst) {
    using Env = std::map<std::string, std::string>;
    struct Case {
        Env env;
        net::ProxyConfig expected;
    };
    const std::vector<Case> cases = {
        {{}, {}},
        {{{"ALL_PROXY", "http://all:1"}}, {"http://all:1", "http://all:1", ""}},
        {{{"all_proxy", "http://low:1"}}, {"http://low:1", "http://low:1", ""}},
        {{{"ALL_PROXY", "http://up:1"}, {"all_proxy", "http://low:1"}}, {"http://up:1", "http://up:1", ""}},
        {{{"ALL_PROXY", ""}, {"all_proxy", "http://low:1"}}, {"http://low:1", "http://low:1", ""}},
        {{{"ALL_PROXY", "http://all:1"}, {"HTTP_PROXY", "http://h:1"}}, {"http://h:1", "http://all:1", ""}},
        {{{"http_proxy", "http://h:1"}, {"HTTPS_PROXY", "http://s:1"}, {"https_proxy", "http://s2:1"}},
         {"http://h:1", "http://s:1", ""}},
        {{{"HTTP_PROXY", "http://h:1"}, {"http_proxy", "http://h2:1"}}, {"http://h:1", "", ""}},
        // Under CGI, HTTP_PROXY may come from the caller's request: ignored, in either case.
        {{{"REQUEST_METHOD", "GET"}, {"HTTP_PROXY", "http://evil:1"}, {"http_proxy", "http://evil:2"}}, {"", "", ""}},
        {{{"REQUEST_METHOD", "GET"}, {"HTTP_PROXY", "http://evil:1"}, {"ALL_PROXY", "http://all:1"}},
         {"http://all:1", "http://all:1", ""}},
        {{{"NO_PROXY", "a.example,10.0.0.0/8"}, {"no_proxy", "b"}}, {"", "", "a.example,10.0.0.0/8"}},
        {{{"no_proxy", "b"}}, {"", "", "b"}},
    };
    for (std::size_t i = 0; i < cases.size(); ++i) {
        const Env& env = cases[i].env;
        auto got = net::read_proxy_config([&](const char* name) -> std::optional<std::string> {
            auto it = env.find(name);
            if (it == env.end()) return std::nullopt;
            return it->second;
        });
        EXPECT_EQ(got, cases[i].expected) << "case " << i;
    }
}

TEST(HttpClient, GoesThroughTheProxyUnlessTheHostIsExcepted) {
    FakeServer proxy;
    proxy.on("http://service.invalid/doc", Reply{.body = "via proxy"});
    HttpClient through(net::ClientSettings{std::nullopt, net::ProxyConfig{proxy.base_url(), "", ""}});
    auto body = through.get_bytes("http://service.invalid/doc");
    ASSERT_TRUE(body) << body.error().text;
    EXPECT_EQ(*body, "via proxy");
    ASSERT_EQ(proxy.targets().size(), 1u);
    EXPECT_EQ(proxy.targets()[0], "http://service.invalid/doc");

    // The https proxy is not used for http, and an excepted host is reached directly.
    FakeServer direct;
    direct.on("/doc", Reply{.body = "direct"});
    const std::string dead = "http://127.0.0.1:" + std::to_string(closed_port());
    HttpClient excepted(net::ClientSettings{std::nullopt, net::ProxyConfig{dead, "", "127.0.0.1"}});
    EXPECT_EQ(excepted.get_bytes(direct.url("/doc")).value_or("failed"), "direct");
    HttpClient https_only(net::ClientSettings{std::nullopt, net::ProxyConfig{"", dead, ""}});
    EXPECT_EQ(https_only.get_bytes(direct.url("/doc")).value_or("failed"), "direct");
    HttpClient broken(net::ClientSettings{std::nullopt, net::ProxyConfig{dead, "", ""}});
    auto failed = broken.get_bytes(direct.url("/doc"));
    ASSERT_FALSE(failed);
    EXPECT_EQ(failed.error().text, "error sending request for url (" + direct.url("/doc") + ")");
}

}  // namespace
}  // namespace hadrel::testing
