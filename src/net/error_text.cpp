#include "net/error_text.hpp"

#include <fmt/format.h>

namespace hadrel::net {
namespace {

HttpError with_url(std::string_view what, std::string_view url) {
    return HttpError{fmt::format("{} for url ({})", what, url)};
}

}  // namespace

HttpError builder_error(std::optional<std::string_view> url) {
    if (!url) return HttpError{"builder error"};
    return with_url("builder error", *url);
}

HttpError send_error(std::string_view url) { return with_url("error sending request", url); }

HttpError redirect_error(std::string_view url) { return with_url("error following redirect", url); }

HttpError status_error(int status, std::string_view url) {
    const std::string_view kind = status < 500 ? "HTTP status client error" : "HTTP status server error";
    return with_url(fmt::format("{} ({} {})", kind, status, reason_phrase(status)), url);
}

HttpError body_error() { return HttpError{"request or response body error"}; }

HttpError decode_error() { return HttpError{"error decoding response body"}; }

HttpError timed_out_error() { return HttpError{"operation timed out"}; }

HttpError cancelled_error() { return HttpError{"operation cancelled", true}; }

bool is_error_status(int status) { return status >= 400 && status <= 599; }

std::string_view reason_phrase(int status) {
    switch (status) {
        case 400: return "Bad Request";
        case 401: return "Unauthorized";
        case 402: return "Payment Required";
        case 403: return "Forbidden";
        case 404: return "Not Found";
        case 405: return "Method Not Allowed";
        case 406: return "Not Acceptable";
        case 407: return "Proxy Authentication Required";
        case 408: return "Request Timeout";
        case 409: return "Conflict";
        case 410: return "Gone";
        case 411: return "Length Required";
        case 412: return "Precondition Failed";
        case 413: return "Payload Too Large";
        case 414: return "URI Too Long";
        case 415: return "Unsupported Media Type";
        case 416: return "Range Not Satisfiable";
        case 417: return "Expectation Failed";
        case 418: return "I'm a teapot";
        case 421: return "Misdirected Request";
        case 422: return "Unprocessable Entity";
        case 423: return "Locked";
        case 424: return "Failed Dependency";
        case 425: return "Too Early";
        case 426: return "Upgrade Required";
        case 428: return "Precondition Required";
        case 429: return "Too Many Requests";
        case 431: return "Request Header Fields Too Large";
        case 451: return "Unavailable For Legal Reasons";
        case 500: return "Internal Server Error";
        case 501: return "Not Implemented";
        case 502: return "Bad Gateway";
        case 503: return "Service Unavailable";
        case 504: return "Gateway Timeout";
        case 505: return "HTTP Version Not Supported";
        case 506: return "Variant Also Negotiates";
        case 507: return "Insufficient Storage";
        case 508: return "Loop Detected";
        case 510: return "Not Extended";
        case 511: return "Network Authentication Required";
        default: return "<unknown status code>";
    }
}

}  // namespace hadrel::net
