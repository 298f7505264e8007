#include "net/http_client.hpp"

#include "net/body_collector.hpp"
#include "net/curl_handles.hpp"
#include "net/transfer_group.hpp"

namespace hadrel::net {

HttpClient::HttpClient() { settings_.proxies = proxy_config_from_environment(); }

HttpClient HttpClient::with_connect_timeout(std::chrono::milliseconds timeout) {
    HttpClient client;
    client.settings_.connect_timeout = timeout;
    return client;
}

HttpClient HttpClient::cancelled_by(std::stop_token stop) const {
    HttpClient client(*this);
    client.settings_.cancel = std::move(stop);
    return client;
}

HttpClient HttpClient::with_stall_limit(std::chrono::milliseconds limit) const {
    HttpClient client(*this);
    client.settings_.stall_limit = limit;
    return client;
}

TransferEnd HttpClient::get_stream(std::string_view url, BodySink& sink) const {
    TransferGroup group(*this);
    if (auto started = group.start(url, sink); !started) {
        const auto kind = started.error().cancelled ? TransferEnd::Kind::cancelled : TransferEnd::Kind::failed;
        return TransferEnd{kind, std::move(started).error()};
    }
    for (;;) {
        auto ended = group.run(kStallCheck);
        if (!ended.empty()) return std::move(ended.front().end);
    }
}

std::expected<std::string, HttpError> HttpClient::get_bytes(std::string_view url,
                                                            std::optional<std::size_t> limit) const {
    BodyCollector collector(limit);
    return collector.take(get_stream(url, collector));
}

}  // namespace hadrel::net
