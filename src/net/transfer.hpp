#pragma once
// One GET on one libcurl easy handle: reads the response heads itself, follows redirects itself
// (so that each hop's scheme is checked and gets its own proxy) and hands the final response to
// a BodySink. Driven by a TransferGroup.

#include <curl/curl.h>

#include <chrono>
#include <expected>
#include <optional>
#include <string>

#include "net/body_sink.hpp"
#include "net/curl_handles.hpp"
#include "net/http_client.hpp"
#include "net/url.hpp"

namespace hadrel::net {

inline constexpr int kMaxRedirects = 10;
// The most of a redirect's own body that is read: past it the redirect is followed at once, so a
// redirect whose body never ends cannot hold the request.
inline constexpr std::size_t kRedirectBodyLimit = 64 * 1024;
// The most the response heads of one request (one hop, interim responses and trailers included)
// may hold.
inline constexpr std::size_t kHeadLimit = 1024 * 1024;

class Transfer {
public:
    Transfer(const ClientSettings& settings, RequestUrl url, BodySink& sink);
    Transfer(const Transfer&) = delete;
    Transfer& operator=(const Transfer&) = delete;

    // Sets the handle up for the current URL.
    std::expected<void, HttpError> configure();

    CURL* handle() const { return easy_.get(); }
    BodySink& sink() const { return sink_; }
    const std::string& url() const { return url_.text; }

    // After libcurl has finished with the handle: how the transfer ended, or nullopt when it took
    // a redirect and must be run again (the handle is already set up for the new URL).
    std::optional<TransferEnd> finish(CURLcode code);

    // The caller ends the transfer; it then ends as stopped.
    void stop() { stopped_ = true; }

    // When a byte of the response (head or body) last arrived, or the request started.
    std::chrono::steady_clock::time_point last_activity() const { return last_activity_; }

private:
    static std::size_t on_header(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t on_write(char* data, std::size_t size, std::size_t count, void* self);
    static std::size_t guarded(void* self, char* data, std::size_t n, bool (Transfer::*step)(std::string_view));
    bool header_line(std::string_view line);
    bool body_chunk(std::string_view bytes);
    void reset_response();

    const ClientSettings& settings_;
    RequestUrl url_;
    BodySink& sink_;
    EasyHandle easy_;
    int redirects_ = 0;

    // The response being read; a new status line starts a new one (redirects, 1xx).
    int status_ = 0;
    std::optional<std::string> location_;
    std::optional<std::uint64_t> content_length_;
    bool redirect_pending_ = false;  // a redirect head is complete; its body is dropped
    std::size_t redirect_body_ = 0;  // bytes of the redirect's body dropped so far
    std::size_t head_bytes_ = 0;     // bytes of response heads on this hop
    bool head_delivered_ = false;    // the sink has the final head
    bool stopped_ = false;           // the sink said stop
    // A callback failed in a way libcurl cannot be told about (an exception of the sink's).
    std::optional<HttpError> failure_;
    std::chrono::steady_clock::time_point last_activity_ = std::chrono::steady_clock::now();
};

}  // namespace hadrel::net
