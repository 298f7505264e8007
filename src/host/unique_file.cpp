#include "host/unique_file.hpp"

#include <cstdint>
#include <random>

#include <fmt/format.h>

namespace hadrel::host {

namespace {

constexpr std::size_t kUniqueDigits = 16;

// Whether the native name ends with the ASCII suffix.
bool ends_with_ascii(const std::filesystem::path::string_type& name, std::string_view suffix) {
    if (name.size() < suffix.size()) return false;
    const std::size_t tail = name.size() - suffix.size();
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (name[tail + i] != static_cast<std::filesystem::path::value_type>(static_cast<unsigned char>(suffix[i])))
            return false;
    return true;
}

}  // namespace

std::filesystem::path part_path_for(const std::filesystem::path& target) {
    // Appended to the native name: on Windows a narrow string would pass through the ANSI code page
    // and lose every character outside it (a Cyrillic mod name).
    std::filesystem::path part = target;
    part += kPartSuffix;
    return part;
}

std::optional<std::filesystem::path> part_name_target(const std::filesystem::path& name) {
    const auto& have = name.native();
    if (have.size() <= kPartSuffix.size() || !ends_with_ascii(have, kPartSuffix)) return std::nullopt;
    return std::filesystem::path(have.substr(0, have.size() - kPartSuffix.size()));
}

Expected<UniqueFile> create_unique_beside(const std::filesystem::path& target, std::string_view suffix) {
    std::random_device random;
    std::uniform_int_distribution<std::uint64_t> any;
    constexpr int kTries = 8;
    for (int attempt = 1;; ++attempt) {
        std::filesystem::path path = target;
        path += fmt::format(".{:0{}x}{}", any(random), kUniqueDigits, suffix);
        auto writer = FileWriter::create_new(path);
        if (writer) return UniqueFile{std::move(path), std::move(*writer)};
        if (attempt == kTries) return std::unexpected(writer.error());
    }
}

std::optional<std::filesystem::path> unique_name_target(const std::filesystem::path& name, std::string_view suffix) {
    // Compared in the system's own form of names: a Cyrillic name stays whole on Windows.
    const auto& have = name.native();
    if (have.size() <= 1 + kUniqueDigits + suffix.size() || !ends_with_ascii(have, suffix)) return std::nullopt;
    const std::size_t digits = have.size() - suffix.size() - kUniqueDigits;
    if (have[digits - 1] != '.') return std::nullopt;
    for (std::size_t i = digits; i < digits + kUniqueDigits; ++i) {
        const auto c = have[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return std::nullopt;
    }
    return std::filesystem::path(have.substr(0, digits - 1));
}

bool is_unique_name_of(const std::filesystem::path& name, const std::filesystem::path& target,
                       std::string_view suffix) {
    const auto of = unique_name_target(name, suffix);
    return of && of->native() == target.filename().native();
}

}  // namespace hadrel::host
