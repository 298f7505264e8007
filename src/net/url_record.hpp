#pragma once
// URLs parsed and serialised by the URL Standard (WHATWG), so that a text reads as it would in a
// browser: blanks and other bytes outside a component's set are percent-encoded ("a b" → "a%20b",
// "é" → "%C3%A9"), "\" counts as "/" in http(s) URLs, "." and ".." segments are resolved,
// default ports dropped, hosts normalised (url_host.hpp).

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace hadrel::net {

struct UrlRecord {
    std::string scheme;  // lower case, without ":"
    std::string username;
    std::string password;
    std::optional<std::string> host;  // serialised; "" for an empty host
    std::optional<std::uint16_t> port;  // none for the scheme's default port
    std::vector<std::string> path;
    std::optional<std::string> opaque_path;  // "mailto:x", "data:..." have one instead of segments
    std::optional<std::string> query;
    std::optional<std::string> fragment;

    bool is_special() const;
    std::string serialize() const;
};

// The URL the text reads as, relative to `base` when one is given; nothing when it is no URL.
std::optional<UrlRecord> parse_url(std::string_view input, const UrlRecord* base = nullptr);

}  // namespace hadrel::net
