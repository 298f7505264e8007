#include "host/memory.hpp"

#include <charconv>
#include <string_view>

#include "host/file_io.hpp"

namespace hadrel::host {
namespace {

// The value of "Key:   12345 kB" in bytes.
std::optional<std::uint64_t> meminfo_bytes(std::string_view text, std::string_view key) {
    const auto at = text.find(key);
    if (at == std::string_view::npos) return std::nullopt;
    std::string_view rest = text.substr(at + key.size());
    const auto digits = rest.find_first_of("0123456789");
    if (digits == std::string_view::npos) return std::nullopt;
    rest.remove_prefix(digits);
    std::uint64_t kib = 0;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), kib);
    if (ec != std::errc{}) return std::nullopt;
    return kib * 1024;
}

}  // namespace

std::optional<MemoryReading> read_memory() {
    auto text = read_file("/proc/meminfo");
    if (!text) return std::nullopt;
    auto total = meminfo_bytes(*text, "MemTotal:");
    auto available = meminfo_bytes(*text, "MemAvailable:");
    if (!total || !available) return std::nullopt;
    return MemoryReading{*total, *available};
}

}  // namespace hadrel::host
