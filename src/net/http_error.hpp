#pragma once

#include <string>

#include "base/error.hpp"

namespace hadrel::net {

// A failed HTTP request: the client's own text ("error sending request for url (...)", ...).
struct HttpError {
    std::string text;
    // The request was ended by a stop of its client's token, not by the network: callers report the
    // cancel, not this text.
    bool cancelled = false;
};

}  // namespace hadrel::net

namespace hadrel {

// "NETWORK_ERROR" with the client's text; a request its stop token ended is "CANCELLED".
LauncherError launcher_error_from_http(const net::HttpError& e);

}  // namespace hadrel
