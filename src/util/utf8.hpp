#pragma once

#include <string>
#include <string_view>

namespace hadrel {

// Well-formed UTF-8: no overlong forms, no surrogates, nothing above U+10FFFF.
bool is_valid_utf8(std::string_view s);

// The bytes as UTF-8 text: every ill-formed sequence becomes U+FFFD.
std::string lossy_utf8(std::string_view bytes);

}  // namespace hadrel
