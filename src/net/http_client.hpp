#pragma once
// The one HTTP client of the back end: GET only, HTTP/1.1, TLS 1.2 or newer with the system's
// trust store, up to 10 redirects, proxies from the environment, no headers of our own. Each
// command call (and each launch) makes its own client; a client is a small value, and copies
// share nothing but their settings.

#include <chrono>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <utility>

#include "net/body_sink.hpp"
#include "net/error_text.hpp"
#include "net/http_error.hpp"
#include "net/proxy.hpp"

namespace hadrel::net {

// The connect time-out of the launch, the JDK and Visual C++ downloads and the loader install.
inline constexpr std::chrono::milliseconds kConnectTimeout{30'000};

struct ClientSettings {
    // None: no limit of the client's own.
    std::optional<std::chrono::milliseconds> connect_timeout;
    ProxyConfig proxies;
};

class HttpClient {
public:
    // Proxies as the environment gives them now; no time limit.
    HttpClient();
    explicit HttpClient(ClientSettings settings) : settings_(std::move(settings)) {}
    // Proxies from the environment and the given connect time-out.
    static HttpClient with_connect_timeout(std::chrono::milliseconds timeout);

    const ClientSettings& settings() const { return settings_; }

    // GET with the body delivered to the sink. Blocks until the transfer ends.
    TransferEnd get_stream(std::string_view url, BodySink& sink) const;

    // GET of the whole body into memory; a status from 400 to 599 is an error.
    std::expected<std::string, HttpError> get_bytes(std::string_view url) const;

    // GET of a JSON body read by `read` (bytes -> std::expected<T, E>). A body that does not read
    // is "error decoding response body"; the reader's own account of the fault is not passed on.
    template <class Read>
    auto get_json(std::string_view url, Read read) const
        -> std::expected<typename decltype(read(std::string_view{}))::value_type, HttpError> {
        auto body = get_bytes(url);
        if (!body) return std::unexpected(std::move(body).error());
        auto value = read(std::string_view(*body));
        if (!value) return std::unexpected(decode_error());
        return std::move(*value);
    }

private:
    ClientSettings settings_;
};

}  // namespace hadrel::net
