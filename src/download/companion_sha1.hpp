#pragma once
// A library whose record carries no SHA-1 would be fetched unchecked and then run by the JVM. Its
// Maven repository publishes the digest beside the file as "{url}.sha1"; that digest is used
// instead, and without it the library is not downloaded at all.

#include <optional>
#include <span>
#include <string>
#include <string_view>

#include "core/error.hpp"
#include "download/downloader.hpp"
#include "net/http_client.hpp"

namespace hadrel {

// The digest of a ".sha1" file: its first 40 characters after leading blanks, when all are
// hexadecimal digits ("<digest>" or "<digest>  <file name>").
std::optional<std::string> parse_companion_sha1(std::string_view body);

// Fills the `sha1` of each listed item from "{url}.sha1". A request that fails, or a body that
// holds no digest, is "NETWORK_ERROR" with the client's text, as the download itself would be.
Expected<void> fetch_companion_sha1(std::span<DownloadItem> items, std::span<const std::size_t> unverified,
                                    const net::HttpClient& client);

}  // namespace hadrel
