#pragma once
// The client's failure texts. A text that belongs to a request names its URL at the end:
// "error sending request for url (http://host/path)".

#include <optional>
#include <string>
#include <string_view>

#include "net/http_error.hpp"

namespace hadrel::net {

// The request could not be built (not a URL, or a scheme other than http and https).
HttpError builder_error(std::optional<std::string_view> url);
// Connecting, TLS, a time limit or sending failed before the response head was complete.
HttpError send_error(std::string_view url);
HttpError redirect_error(std::string_view url);
// "HTTP status client error (404 Not Found) for url (...)"; 500 to 599 are "server error".
HttpError status_error(int status, std::string_view url);
// Reading the body failed after the head was complete.
HttpError body_error();
// A JSON body that does not read as the expected record, or a document larger than its limit.
HttpError decode_error();
// No byte arrived for the client's stall limit.
HttpError timed_out_error();
// A stop of the client's token ended the request.
HttpError cancelled_error();

// Statuses from 400 to 599 are failures.
bool is_error_status(int status);
// "Not Found" for 404; "<unknown status code>" for a code without a standard phrase.
std::string_view reason_phrase(int status);

}  // namespace hadrel::net
