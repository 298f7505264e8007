#pragma once
// The endpoints file of `--endpoints FILE`: a JSON object naming any of the keys listed beside
// host::ServiceEndpoints' members, each a base address.

#include <string>

#include "base/error.hpp"
#include "host/endpoints.hpp"

namespace hadrel::shell {

// Reads an endpoints file. An unreadable file, a value that is not a text or an unknown key is
// an error whose message says what is wrong.
Expected<host::ServiceEndpoints> read_endpoints_file(const std::string& path);

}  // namespace hadrel::shell
