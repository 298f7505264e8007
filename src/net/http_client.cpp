#include "net/http_client.hpp"

#include "net/curl_handles.hpp"
#include "net/transfer_group.hpp"

namespace hadrel::net {
namespace {

// Collects a whole body; an error status stops the transfer before its body is read.
class BodyCollector final : public BodySink {
public:
    bool on_head(const ResponseHead& head) override {
        if (is_error_status(head.status)) {
            status_failure = status_error(head.status, head.url);
            return false;
        }
        return true;
    }
    bool on_chunk(std::string_view bytes) override {
        body.append(bytes);
        return true;
    }

    std::string body;
    std::optional<HttpError> status_failure;
};

}  // namespace

HttpClient::HttpClient() : settings_{std::nullopt, proxy_config_from_environment()} {}

HttpClient HttpClient::with_connect_timeout(std::chrono::milliseconds timeout) {
    return HttpClient(ClientSettings{timeout, proxy_config_from_environment()});
}

TransferEnd HttpClient::get_stream(std::string_view url, BodySink& sink) const {
    TransferGroup group(*this);
    if (auto started = group.start(url, sink); !started)
        return TransferEnd{TransferEnd::Kind::failed, std::move(started).error()};
    for (;;) {
        auto ended = group.run(std::chrono::milliseconds(1000));
        if (!ended.empty()) return std::move(ended.front().end);
    }
}

std::expected<std::string, HttpError> HttpClient::get_bytes(std::string_view url) const {
    BodyCollector collector;
    TransferEnd end = get_stream(url, collector);
    if (collector.status_failure) return std::unexpected(std::move(*collector.status_failure));
    if (end.kind == TransferEnd::Kind::failed) return std::unexpected(std::move(end.error));
    return std::move(collector.body);
}

}  // namespace hadrel::net
