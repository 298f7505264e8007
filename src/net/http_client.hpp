#pragma once
// The one HTTP client of the back end: GET only, HTTP/1.1, TLS 1.2 or newer with the system's
// trust store, up to 10 redirects, proxies from the environment, no headers of our own. The
// program configures one client at start-up and each command call (and each launch) uses a copy,
// adding its own stop token where it has one; a client is a small value, and copies share
// nothing but their settings.

#include <chrono>
#include <cstddef>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <string>
#include <string_view>
#include <utility>

#include "net/body_sink.hpp"
#include "net/error_text.hpp"
#include "net/http_error.hpp"
#include "net/proxy.hpp"

namespace hadrel::net {

// The connect time-out of every request of the program.
inline constexpr std::chrono::milliseconds kConnectTimeout{30'000};
// A request during which no byte arrives for this long fails with "operation timed out".
inline constexpr std::chrono::milliseconds kStallLimit{60'000};
// How often a waiting request looks at its stall limit (a stop wakes it at once).
inline constexpr std::chrono::milliseconds kStallCheck{100};
// The most a JSON document (or another small text) from a service may hold: the largest real
// one is a few MiB, and an endless body must not take the memory with it.
inline constexpr std::size_t kDocumentLimit = 64u * 1024 * 1024;
// The most an installer fetched whole into memory (a loader installer jar, the Visual C++
// installer) may hold: real ones are a few tens of MiB.
inline constexpr std::size_t kInstallerLimit = 256u * 1024 * 1024;

struct ClientSettings {
    // None: no limit of the client's own.
    std::optional<std::chrono::milliseconds> connect_timeout;
    ProxyConfig proxies;
    std::chrono::milliseconds stall_limit = kStallLimit;
    // A stop requested on it ends every request of the client at once as cancelled, and no new
    // one starts.
    std::stop_token cancel = {};
};

class HttpClient {
public:
    // Proxies as the environment gives them now; no connect time-out, the default stall limit.
    HttpClient();
    explicit HttpClient(ClientSettings settings) : settings_(std::move(settings)) {}
    // Proxies from the environment and the given connect time-out.
    static HttpClient with_connect_timeout(std::chrono::milliseconds timeout);

    // The same client, its requests ended by a stop of `stop`.
    HttpClient cancelled_by(std::stop_token stop) const;
    // The same client with another stall limit.
    HttpClient with_stall_limit(std::chrono::milliseconds limit) const;

    const ClientSettings& settings() const { return settings_; }

    // GET with the body delivered to the sink. Blocks until the transfer ends.
    TransferEnd get_stream(std::string_view url, BodySink& sink) const;

    // GET of the whole body into memory; a status from 400 to 599 is an error. A body longer than
    // `limit` (none: no limit) is "error decoding response body".
    std::expected<std::string, HttpError> get_bytes(std::string_view url,
                                                    std::optional<std::size_t> limit = std::nullopt) const;

    // GET of a JSON body of at most kDocumentLimit bytes, read by `read` (bytes ->
    // std::expected<T, E>). A body that does not read is "error decoding response body"; the
    // reader's own account of the fault is not passed on.
    template <class Read>
    auto get_json(std::string_view url, Read read) const
        -> std::expected<typename decltype(read(std::string_view{}))::value_type, HttpError> {
        auto body = get_bytes(url, kDocumentLimit);
        if (!body) return std::unexpected(std::move(body).error());
        auto value = read(std::string_view(*body));
        if (!value) return std::unexpected(decode_error());
        return std::move(*value);
    }

private:
    ClientSettings settings_;
};

}  // namespace hadrel::net
