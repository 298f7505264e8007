#pragma once
// The streaming side of a request: the final response head, then the body in chunks as they
// arrive. Redirects are followed before the sink hears anything.

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "net/http_error.hpp"

namespace hadrel::net {

struct ResponseHead {
    int status = 0;
    std::string url;  // after redirects
    std::optional<std::uint64_t> content_length;
};

// Called on the thread that runs the transfer. Returning false stops the transfer at once; the
// sink keeps its own record of why. Callbacks must not throw (they run inside libcurl).
class BodySink {
public:
    virtual ~BodySink() = default;
    // Once, when the final response's head is complete (also for an error status, and before an
    // empty body).
    virtual bool on_head(const ResponseHead& head) = 0;
    virtual bool on_chunk(std::string_view bytes) = 0;
};

// How a transfer ended.
struct TransferEnd {
    enum class Kind {
        completed,  // the whole body was delivered
        stopped,    // a sink callback returned false, or the caller stopped the transfer
        cancelled,  // the client's stop token was stopped; `error` is the cancel
        failed,     // `error` says why (also a stall: no byte for the client's stall limit)
    };
    Kind kind = Kind::completed;
    HttpError error;
};

}  // namespace hadrel::net
