/*
 * Turns text into a RequestUrl by parsing it with the URL Standard parser and keeping only http
 * and https, both for a first request and for a redirect target resolved against the URL of the
 * previous hop. Text that does not parse gives a builder error naming no URL. A refused scheme
 * gives a builder error that names the serialised URL. A redirect that cannot be resolved gives a
 * redirect error naming the base.
 */
#include "net/url.hpp"

#include "net/error_text.hpp"
#include "net/url_record.hpp"

namespace hadrel::net {
namespace {

// A URL of another scheme ("file:", "mailto:", "ws:") is refused with its serialised text.
std::expected<RequestUrl, HttpError> checked(const UrlRecord& url) {
    // The URL is serialised before the scheme test, so a refused URL is named in its normal form.
    RequestUrl out{url.serialize(), url.scheme};
    if (out.scheme != "http" && out.scheme != "https") return std::unexpected(builder_error(out.text));
    return out;
}

}  // namespace

std::expected<RequestUrl, HttpError> parse_request_url(std::string_view text) {
    const auto url = parse_url(text);
    if (!url) return std::unexpected(builder_error(std::nullopt));
    return checked(*url);
}

std::expected<RequestUrl, HttpError> resolve_redirect(const std::string& base, std::string_view location) {
    const auto from = parse_url(base);
    // If the base does not parse, the location is never tried and the result is the same redirect
    // error.
    const auto url = from ? parse_url(location, &*from) : std::nullopt;
    if (!url) return std::unexpected(redirect_error(base));
    return checked(*url);
}

}  // namespace hadrel::net
