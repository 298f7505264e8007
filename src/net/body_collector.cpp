#include "net/body_collector.hpp"

#include <new>

#include "net/error_text.hpp"

namespace hadrel::net {

bool BodyCollector::on_head(const ResponseHead& head) {
    if (is_error_status(head.status)) return refuse(status_error(head.status, head.url));
    // A declared length over the limit is refused before a byte of the body is held.
    if (limit_ && head.content_length && *head.content_length > *limit_) return refuse(decode_error());
    return true;
}

bool BodyCollector::on_chunk(std::string_view bytes) {
    if (limit_ && bytes.size() > *limit_ - body_.size()) return refuse(decode_error());
    try {
        body_.append(bytes);
    } catch (const std::bad_alloc&) {
        return refuse(body_error());
    }
    return true;
}

std::expected<std::string, HttpError> BodyCollector::take(TransferEnd end) {
    if (end.kind == TransferEnd::Kind::cancelled) return std::unexpected(std::move(end.error));
    if (failure_) return std::unexpected(std::move(*failure_));
    if (end.kind != TransferEnd::Kind::completed) return std::unexpected(std::move(end.error));
    return std::move(body_);
}

bool BodyCollector::refuse(HttpError why) {
    failure_ = std::move(why);
    body_ = std::string();
    return false;
}

}  // namespace hadrel::net
