#include "loaders/loader_versions.hpp"

#include <array>
#include <optional>
#include <vector>

#include "util/ascii.hpp"

namespace hadrel {
namespace {

// A member of an object; null for a missing member and for a value that is no object.
const json::Value* member(const json::Value* value, std::string_view key) {
    return value ? value->find(key) : nullptr;
}

bool is_stable(const json::Value& entry) {
    const json::Value* stable = member(member(&entry, "loader"), "stable");
    const bool* flag = stable ? std::get_if<bool>(&stable->data) : nullptr;
    return flag && *flag;
}

bool is_prerelease(std::string_view version) {
    constexpr std::array<std::string_view, 3> kMarks = {"beta", "alpha", "snapshot"};
    for (std::string_view mark : kMarks)
        if (version.find(mark) != std::string_view::npos) return true;
    return false;
}

}  // namespace

Expected<std::string> choose_fabric_loader_version(const std::vector<json::Value>& entries) {
    if (entries.empty())
        return std::unexpected(
            new_launcher_error(ErrorCode::no_loader, "Fabric недоступен для этой версии Minecraft"));
    const json::Value* chosen = &entries.front();
    for (const json::Value& entry : entries)
        if (is_stable(entry)) {
            chosen = &entry;
            break;
        }
    const json::Value* version = member(member(chosen, "loader"), "version");
    const std::string* text = version ? version->as_string() : nullptr;
    if (!text) return std::unexpected(new_launcher_error(ErrorCode::parse_error, "Нет версии Fabric loader"));
    return *text;
}

std::optional<std::string> find_maven_version(std::string_view metadata, std::string_view prefix) {
    constexpr std::string_view kOpen = "<version>";
    constexpr std::string_view kClose = "</version>";
    std::optional<std::string_view> newest;
    std::size_t at = metadata.find(kOpen);
    while (at != std::string_view::npos) {
        const std::size_t start = at + kOpen.size();
        const std::size_t next = metadata.find(kOpen, start);
        std::string_view piece = metadata.substr(start, next == std::string_view::npos ? std::string_view::npos : next - start);
        piece = piece.substr(0, piece.find(kClose));
        if (piece.starts_with(prefix) && !is_prerelease(piece) &&
            (!newest || compare_build_numbers(piece.substr(prefix.size()), newest->substr(prefix.size())) > 0))
            newest = piece;
        at = next;
    }
    if (!newest) return std::nullopt;
    return std::string(*newest);
}

int compare_build_numbers(std::string_view a, std::string_view b) {
    // The next run of digits at or after `at`, without its leading zeros; none at the end.
    const auto next_run = [](std::string_view text, std::size_t& at) -> std::optional<std::string_view> {
        while (at < text.size() && !is_ascii_digit(text[at])) ++at;
        if (at == text.size()) return std::nullopt;
        while (at + 1 < text.size() && text[at] == '0' && is_ascii_digit(text[at + 1])) ++at;
        const std::size_t start = at;
        while (at < text.size() && is_ascii_digit(text[at])) ++at;
        return text.substr(start, at - start);
    };
    std::size_t at_a = 0;
    std::size_t at_b = 0;
    while (true) {
        const auto run_a = next_run(a, at_a);
        const auto run_b = next_run(b, at_b);
        if (!run_a || !run_b) return run_a ? 1 : run_b ? -1 : 0;
        // Without leading zeros a longer run is the larger number; any length fits.
        if (run_a->size() != run_b->size()) return run_a->size() < run_b->size() ? -1 : 1;
        if (const int order = run_a->compare(*run_b); order != 0) return order < 0 ? -1 : 1;
    }
}

std::string neoforge_version_prefix(std::string_view game_version) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t dot = game_version.find('.', start);
        parts.push_back(game_version.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    std::string prefix;
    if (parts.front() != "1") {
        // Releases numbered by year ("26.1", "26.1.1") keep their whole number in NeoForge's.
        prefix.append(game_version);
        if (parts.size() == 2) prefix.append(".0");
    } else if (parts.size() >= 3) {
        prefix.append(parts[1]).append(".").append(parts[2]);
    } else if (parts.size() == 2) {
        prefix.append(parts[1]).append(".0");  // "1.21" is 21.0.x; "21." would take 21.10.x too
    } else {
        prefix.append(game_version);
    }
    return prefix + ".";
}

}  // namespace hadrel
