/*
 * Picks the manifest entries offered as supported releases and orders them. Each id is split on
 * dots into numbers, the first two numbers are checked against a range, and the entries that pass
 * are sorted newest first by release time.
 */
#include "versions/version_list.hpp"

#include <algorithm>
#include <iterator>
#include <limits>
#include <optional>

#include "util/safe_path.hpp"

namespace hadrel {
namespace {

// An unsigned 32-bit decimal number with an optional single leading '+'; leading zeros allowed.
std::optional<std::uint32_t> parse_piece(std::string_view piece) {
    // Only one leading '+' is dropped, so "++1" then fails on the second '+'.
    if (piece.starts_with('+')) piece.remove_prefix(1);
    if (piece.empty()) return std::nullopt;
    std::uint64_t value = 0;
    for (char c : piece) {
        if (c < '0' || c > '9') return std::nullopt;
        value = value * 10 + static_cast<std::uint64_t>(c - '0');
        // This check runs after every digit, so the 64-bit sum never grows large; a value above
        // the 32-bit maximum returns none at once.
        if (value > std::numeric_limits<std::uint32_t>::max()) return std::nullopt;
    }
    return static_cast<std::uint32_t>(value);
}

}  // namespace

std::vector<std::uint32_t> split_version_numbers(std::string_view id) {
    std::vector<std::uint32_t> numbers;
    for (;;) {
        const auto dot = id.find('.');
        if (auto n = parse_piece(id.substr(0, dot))) numbers.push_back(*n);
        // The break comes after the push, so the last piece, which has no dot after it, still
        // counts.
        if (dot == std::string_view::npos) break;
        id.remove_prefix(dot + 1);
    }
    return numbers;
}

bool is_supported_release(const VersionSummary& entry) {
    if (entry.type != "release") return false;
    // The id names the version's folders: one that is no plain file name could never launch.
    if (!is_plain_file_name(entry.id)) return false;
    const auto numbers = split_version_numbers(entry.id);
    if (numbers.size() < 2) return false;
    const std::uint32_t major = numbers[0], minor = numbers[1];
    // "1.20.6" gives 1 and 20, below 21, so false. "3.0" is true. "26.5" is false.
    if (major == 1) return minor >= 21;
    if (major >= 2 && major <= 25) return true;
    if (major == 26) return minor <= 4;
    return false;
}

void sort_version_summaries(std::vector<VersionSummary>& list) {
    std::stable_sort(list.begin(), list.end(),
                     [](const VersionSummary& a, const VersionSummary& b) { return a.releaseTime > b.releaseTime; });
}

std::vector<VersionSummary> supported_releases(const VersionManifest& manifest) {
    std::vector<VersionSummary> list;
    std::copy_if(manifest.versions.begin(), manifest.versions.end(), std::back_inserter(list), is_supported_release);
    sort_version_summaries(list);
    return list;
}

}  // namespace hadrel
