#pragma once
// Query strings from an ordered list of key and value pairs, each encoded as
// application/x-www-form-urlencoded: a space becomes "+", every byte other than ASCII letters,
// digits and "*", "-", ".", "_" becomes "%XX" with upper-case hexadecimal digits.

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace hadrel::net {

using QueryPairs = std::vector<std::pair<std::string, std::string>>;

std::string form_urlencode(std::string_view text);

// "k1=v1&k2=v2", in the order given; "" for no pairs.
std::string encode_query(const QueryPairs& pairs);

// The URL with the pairs appended to its query: after "?" when it has none, after "&" when it
// has one, and before a "#" fragment. No pairs: the URL unchanged.
std::string url_with_query(std::string_view url, const QueryPairs& pairs);

}  // namespace hadrel::net
