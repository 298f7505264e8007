#pragma once
// The host of a URL as the URL Standard parses and serialises it: "[v6]" addresses in their
// shortest form, IPv4 in any of its old notations ("0x7f.1") as four decimal numbers, domains
// mapped to ASCII (IDNA: "bücher.example" → "xn--bcher-kva.example", upper case folded), and the
// opaque hosts of other schemes percent-encoded.

#include <optional>
#include <string>
#include <string_view>

namespace hadrel::net {

// The serialised host; nothing when the text is no valid host. `opaque` is for schemes other
// than http, https, ws, wss, ftp and file.
std::optional<std::string> parse_url_host(std::string_view input, bool opaque);

}  // namespace hadrel::net
