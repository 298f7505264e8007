#include "download/companion_sha1.hpp"

#include <algorithm>

namespace hadrel {
namespace {

bool is_hex_digit(char c) {
    return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f') || (c >= 'A' && c <= 'F');
}

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

}  // namespace

std::optional<std::string> parse_companion_sha1(std::string_view body) {
    const auto start = std::find_if_not(body.begin(), body.end(), is_blank);
    body.remove_prefix(static_cast<std::size_t>(start - body.begin()));
    constexpr std::size_t kDigits = 40;
    if (body.size() < kDigits) return std::nullopt;
    const std::string_view digest = body.substr(0, kDigits);
    if (!std::all_of(digest.begin(), digest.end(), is_hex_digit)) return std::nullopt;
    return std::string(digest);
}

Expected<void> fetch_companion_sha1(std::span<DownloadItem> items, std::span<const std::size_t> unverified,
                                    const net::HttpClient& client) {
    for (const std::size_t index : unverified) {
        DownloadItem& item = items[index];
        auto body = client.get_bytes(item.url + ".sha1");
        if (!body) return std::unexpected(launcher_error_from_http(body.error()));
        auto digest = parse_companion_sha1(*body);
        if (!digest) return std::unexpected(launcher_error_from_http(net::decode_error()));
        item.sha1 = std::move(*digest);
    }
    return {};
}

}  // namespace hadrel
