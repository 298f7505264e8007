#pragma once
// A sink that collects a whole body in memory, up to a limit: an error status stops the transfer
// before its body is read, and so does a body that outgrows the limit ("error decoding response
// body"), so an endless or huge reply never takes the memory with it.

#include <cstddef>
#include <expected>
#include <optional>
#include <string>

#include "net/body_sink.hpp"
#include "net/http_error.hpp"

namespace hadrel::net {

class BodyCollector final : public BodySink {
public:
    // None: no limit.
    explicit BodyCollector(std::optional<std::size_t> limit) : limit_(limit) {}

    bool on_head(const ResponseHead& head) override;
    bool on_chunk(std::string_view bytes) override;

    // The body once the transfer has ended, or why there is none.
    std::expected<std::string, HttpError> take(TransferEnd end);

private:
    bool refuse(HttpError why);

    std::optional<std::size_t> limit_;
    std::string body_;
    std::optional<HttpError> failure_;
};

}  // namespace hadrel::net
