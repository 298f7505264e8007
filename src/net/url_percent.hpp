#pragma once
// Percent-encoding as the URL Standard defines it. Every byte outside ASCII is encoded, which for
// UTF-8 text is the standard's "UTF-8 percent-encode"; hexadecimal digits are upper case.

#include <string>
#include <string_view>

namespace hadrel::net {

// The standard's percent-encode sets, each a superset of the one before.
enum class EncodeSet { c0_control, fragment, query, special_query, path, userinfo };

// Appends the byte as it stands in a URL component of the given set.
void append_percent_encoded(std::string& out, unsigned char byte, EncodeSet set);

// "%XX" with two hexadecimal digits becomes that byte; every other byte stays.
std::string percent_decode(std::string_view text);

}  // namespace hadrel::net
