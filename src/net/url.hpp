#pragma once
// Checks and normal forms of request URLs. Only http and https are ever requested, for the first
// request and for every redirect: a hostile record must not make us read local files or speak
// other protocols.

#include <expected>
#include <string>
#include <string_view>

#include "net/http_error.hpp"

namespace hadrel::net {

// Texts are read and written as URLs by the URL Standard (url_record.hpp): what libcurl is given
// and what error texts name is the serialised form ("http://host/a%20b").
struct RequestUrl {
    std::string text;    // the serialised form, as requested and as error texts name it
    std::string scheme;  // "http" or "https"
};

// "builder error" when the text is not an absolute URL; "builder error for url (...)" when its
// scheme is neither http nor https (so also for "data:" or "mailto:" URLs, named as serialised).
std::expected<RequestUrl, HttpError> parse_request_url(std::string_view text);

// The target of a redirect: `location` resolved against `base`. An unreadable location is
// "error following redirect for url (base)"; a scheme other than http and https is a builder error.
std::expected<RequestUrl, HttpError> resolve_redirect(const std::string& base, std::string_view location);

}  // namespace hadrel::net
