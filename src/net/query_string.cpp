#include "net/query_string.hpp"

namespace hadrel::net {
namespace {

bool is_kept(unsigned char c) {
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '*' || c == '-' ||
           c == '.' || c == '_';
}

}  // namespace

std::string form_urlencode(std::string_view text) {
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out;
    out.reserve(text.size());
    for (const char ch : text) {
        const auto c = static_cast<unsigned char>(ch);
        if (is_kept(c)) {
            out.push_back(ch);
        } else if (c == ' ') {
            out.push_back('+');
        } else {
            out.push_back('%');
            out.push_back(kHex[c >> 4]);
            out.push_back(kHex[c & 0x0f]);
        }
    }
    return out;
}

std::string encode_query(const QueryPairs& pairs) {
    std::string out;
    for (const auto& [key, value] : pairs) {
        if (!out.empty()) out.push_back('&');
        out += form_urlencode(key);
        out.push_back('=');
        out += form_urlencode(value);
    }
    return out;
}

std::string url_with_query(std::string_view url, const QueryPairs& pairs) {
    if (pairs.empty()) return std::string(url);
    const std::size_t hash = url.find('#');
    const std::string_view before = url.substr(0, hash);
    const std::string_view fragment = hash == std::string_view::npos ? std::string_view{} : url.substr(hash);
    std::string out(before);
    const std::size_t question = before.find('?');
    if (question == std::string_view::npos)
        out.push_back('?');
    else if (question + 1 < before.size())
        out.push_back('&');
    out += encode_query(pairs);
    out += fragment;
    return out;
}

}  // namespace hadrel::net
