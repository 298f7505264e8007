#pragma once

#include <string>

namespace hadrel::net {

// A failed HTTP request: the client's own text ("error sending request for url (...)", ...).
struct HttpError {
    std::string text;
};

}  // namespace hadrel::net
