#pragma once
// A domain name in Unicode to its ASCII form (IDNA): ICU's UTS #46 processing on Linux, the
// system's IdnToAscii on Windows.

#include <optional>
#include <string>
#include <string_view>

namespace hadrel::host {

// The ASCII form of a UTF-8 domain; none when the domain is not a valid internationalised name.
std::optional<std::string> idna_to_ascii(std::string_view domain);

}  // namespace hadrel::host
