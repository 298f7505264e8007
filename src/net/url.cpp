#include "net/url.hpp"

#include <optional>

#include "net/curl_handles.hpp"
#include "net/error_text.hpp"

namespace hadrel::net {
namespace {

std::string get_part(CURLU* u, CURLUPart part) {
    char* raw = nullptr;
    if (curl_url_get(u, part, &raw, 0) != CURLUE_OK) return {};
    CurlString owned(raw);
    return std::string(raw);
}

// "mailto:x", "data:..." and the like are URLs too, of a scheme libcurl does not parse; they are
// refused with their text, the scheme in lower case. Anything else unreadable is no URL at all.
std::optional<std::string> other_scheme_url(std::string_view text) {
    const auto colon = text.find(':');
    if (colon == 0 || colon == std::string_view::npos) return std::nullopt;
    std::string url(text);
    for (std::size_t i = 0; i < colon; ++i) {
        char& c = url[i];
        const bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
        const bool other = (c >= '0' && c <= '9') || c == '+' || c == '-' || c == '.';
        if (!letter && !(i > 0 && other)) return std::nullopt;
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    }
    const std::string_view scheme = std::string_view(url).substr(0, colon);
    if (scheme == "http" || scheme == "https") return std::nullopt;
    return url;
}

std::expected<RequestUrl, HttpError> checked(CURLU* u) {
    RequestUrl out{get_part(u, CURLUPART_URL), get_part(u, CURLUPART_SCHEME)};
    if (out.scheme != "http" && out.scheme != "https") return std::unexpected(builder_error(out.text));
    return out;
}

}  // namespace

std::expected<RequestUrl, HttpError> parse_request_url(std::string_view text) {
    ensure_curl_initialized();
    UrlHandle u(curl_url());
    if (!u) return std::unexpected(builder_error(std::nullopt));
    const std::string copy(text);
    if (curl_url_set(u.get(), CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK) {
        if (auto other = other_scheme_url(text)) return std::unexpected(builder_error(*other));
        return std::unexpected(builder_error(std::nullopt));
    }
    return checked(u.get());
}

std::expected<RequestUrl, HttpError> resolve_redirect(const std::string& base, std::string_view location) {
    ensure_curl_initialized();
    UrlHandle u(curl_url());
    const std::string copy(location);
    if (!u || curl_url_set(u.get(), CURLUPART_URL, base.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK ||
        curl_url_set(u.get(), CURLUPART_URL, copy.c_str(), CURLU_NON_SUPPORT_SCHEME) != CURLUE_OK)
        return std::unexpected(redirect_error(base));
    return checked(u.get());
}

}  // namespace hadrel::net
