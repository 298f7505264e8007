#include "net/transfer.hpp"

#include <charconv>

#include "net/error_text.hpp"

namespace hadrel::net {
namespace {

bool is_redirect_status(int status) {
    return status == 301 || status == 302 || status == 303 || status == 307 || status == 308;
}

bool iequals(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = static_cast<char>(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = static_cast<char>(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

std::string_view trim(std::string_view s) {
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r' || s.back() == '\n'))
        s.remove_suffix(1);
    return s;
}

// "HTTP/1.1 404 Not Found" -> 404; 0 when the line is no status line.
int parse_status_line(std::string_view line) {
    if (!line.starts_with("HTTP/")) return 0;
    const auto space = line.find(' ');
    if (space == std::string_view::npos || line.size() < space + 4) return 0;
    int status = 0;
    const char* first = line.data() + space + 1;
    const auto [end, ec] = std::from_chars(first, first + 3, status);
    return ec == std::errc() && end == first + 3 ? status : 0;
}

}  // namespace

Transfer::Transfer(const ClientSettings& settings, RequestUrl url, BodySink& sink)
    : settings_(settings), url_(std::move(url)), sink_(sink), easy_(curl_easy_init()) {}

std::expected<void, HttpError> Transfer::configure() {
    CURL* h = easy_.get();
    if (!h) return std::unexpected(send_error(url_.text));
    curl_easy_reset(h);
    reset_response();
    last_activity_ = std::chrono::steady_clock::now();
    head_delivered_ = false;
    head_bytes_ = 0;
    const std::string& proxy = settings_.proxies.for_scheme(url_.scheme);
    bool ok = curl_easy_setopt(h, CURLOPT_URL, url_.text.c_str()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_REDIR_PROTOCOLS_STR, "http,https") == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_FOLLOWLOCATION, 0L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_HTTP_VERSION, static_cast<long>(CURL_HTTP_VERSION_1_1)) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_SSLVERSION, static_cast<long>(CURL_SSLVERSION_TLSv1_2)) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_NOSIGNAL, 1L) == CURLE_OK &&
              // An empty proxy turns libcurl's own reading of the environment off.
              curl_easy_setopt(h, CURLOPT_PROXY, proxy.c_str()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_NOPROXY, settings_.proxies.no_proxy.c_str()) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_SUPPRESS_CONNECT_HEADERS, 1L) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_BUFFERSIZE, 256L * 1024) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_HEADERFUNCTION, &Transfer::on_header) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_HEADERDATA, this) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_WRITEFUNCTION, &Transfer::on_write) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_WRITEDATA, this) == CURLE_OK &&
              curl_easy_setopt(h, CURLOPT_PRIVATE, this) == CURLE_OK;
    if (ok && settings_.connect_timeout)
        ok = curl_easy_setopt(h, CURLOPT_CONNECTTIMEOUT_MS, static_cast<long>(settings_.connect_timeout->count())) ==
             CURLE_OK;
    if (!ok) return std::unexpected(send_error(url_.text));
    return {};
}

void Transfer::reset_response() {
    status_ = 0;
    location_.reset();
    content_length_.reset();
    redirect_pending_ = false;
    redirect_body_ = 0;
}

// Both callbacks run inside libcurl, which an exception must never cross: one thrown by a sink
// ends the transfer as a body error.
std::size_t Transfer::guarded(void* self, char* data, std::size_t n, bool (Transfer::*step)(std::string_view)) {
    auto* t = static_cast<Transfer*>(self);
    t->last_activity_ = std::chrono::steady_clock::now();
    try {
        return (t->*step)(std::string_view(data, n)) ? n : 0;
    } catch (...) {
        t->failure_ = body_error();
        return 0;
    }
}

std::size_t Transfer::on_header(char* data, std::size_t size, std::size_t count, void* self) {
    return guarded(self, data, size * count, &Transfer::header_line);
}

std::size_t Transfer::on_write(char* data, std::size_t size, std::size_t count, void* self) {
    return guarded(self, data, size * count, &Transfer::body_chunk);
}

bool Transfer::body_chunk(std::string_view bytes) {
    if (redirect_pending_) {
        // Stopping the read here ends this hop; finish() still takes the redirect.
        redirect_body_ += bytes.size();
        return redirect_body_ <= kRedirectBodyLimit;
    }
    if (!head_delivered_) return false;  // a body without a head: a broken reply
    if (!sink_.on_chunk(bytes)) {
        stopped_ = true;
        return false;
    }
    return true;
}

bool Transfer::header_line(std::string_view line) {
    head_bytes_ += line.size();
    if (head_bytes_ > kHeadLimit) {
        failure_ = head_delivered_ ? body_error() : send_error(url_.text);
        return false;
    }
    if (head_delivered_) return true;  // trailers
    if (const int status = parse_status_line(line)) {
        reset_response();
        status_ = status;
        return true;
    }
    if (trim(line).empty()) {
        if (status_ < 200) return true;  // an interim response; the real one follows
        if (is_redirect_status(status_) && location_) {
            redirect_pending_ = true;
            return true;
        }
        head_delivered_ = true;
        if (!sink_.on_head(ResponseHead{status_, url_.text, content_length_})) {
            stopped_ = true;
            return false;
        }
        return true;
    }
    const auto colon = line.find(':');
    if (colon == std::string_view::npos) return true;
    const std::string_view name = line.substr(0, colon);
    const std::string_view value = trim(line.substr(colon + 1));
    if (iequals(name, "location")) {
        location_ = std::string(value);
    } else if (iequals(name, "content-length")) {
        std::uint64_t n = 0;
        const auto [end, ec] = std::from_chars(value.data(), value.data() + value.size(), n);
        if (ec == std::errc() && end == value.data() + value.size()) content_length_ = n;
    }
    return true;
}

std::optional<TransferEnd> Transfer::finish(CURLcode code) {
    if (failure_) return TransferEnd{TransferEnd::Kind::failed, *failure_};
    if (stopped_) return TransferEnd{TransferEnd::Kind::stopped, {}};
    if (redirect_pending_) {
        // Whatever became of the redirect's own body, the redirect stands.
        if (++redirects_ > kMaxRedirects) return TransferEnd{TransferEnd::Kind::failed, redirect_error(url_.text)};
        auto next = resolve_redirect(url_.text, *location_);
        if (!next) return TransferEnd{TransferEnd::Kind::failed, std::move(next).error()};
        url_ = std::move(*next);
        if (auto c = configure(); !c) return TransferEnd{TransferEnd::Kind::failed, std::move(c).error()};
        return std::nullopt;
    }
    if (code != CURLE_OK || !head_delivered_)
        return TransferEnd{TransferEnd::Kind::failed, head_delivered_ ? body_error() : send_error(url_.text)};
    return TransferEnd{TransferEnd::Kind::completed, {}};
}

}  // namespace hadrel::net
