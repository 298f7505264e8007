// Feeds arbitrary bytes to the URL parser as a redirect would: a base URL, a line feed, a target
// read against it. Parsing must never crash or misbehave, and an http(s) URL must come out as
// printable ASCII without blanks (that is what libcurl is given).

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "net/url_record.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    const std::size_t feed = input.find('\n');
    const auto base = hadrel::net::parse_url(input.substr(0, feed));
    const auto url = feed == std::string_view::npos
                         ? base
                         : hadrel::net::parse_url(input.substr(feed + 1), base ? &*base : nullptr);
    if (!url || (url->scheme != "http" && url->scheme != "https")) return 0;
    for (unsigned char c : url->serialize())
        if (c <= 0x20 || c >= 0x7F) std::abort();
    return 0;
}
