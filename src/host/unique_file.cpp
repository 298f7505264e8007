#include "host/unique_file.hpp"

#include <cstdint>
#include <random>

#include <fmt/format.h>

namespace hadrel::host {

Expected<UniqueFile> create_unique_beside(const std::filesystem::path& target, std::string_view suffix) {
    std::random_device random;
    std::uniform_int_distribution<std::uint64_t> any;
    constexpr int kTries = 8;
    for (int attempt = 1;; ++attempt) {
        std::filesystem::path path = target;
        path += fmt::format(".{:016x}{}", any(random), suffix);
        auto writer = FileWriter::create_new(path);
        if (writer) return UniqueFile{std::move(path), std::move(*writer)};
        if (attempt == kTries) return std::unexpected(writer.error());
    }
}

bool is_unique_name_of(const std::filesystem::path& name, const std::filesystem::path& target,
                       std::string_view suffix) {
    // Compared in the system's own form of names: a Cyrillic name stays whole on Windows.
    using Text = std::filesystem::path::string_type;
    const Text& have = name.native();
    const Text base = target.filename().native();
    constexpr std::size_t kDigits = 16;
    if (have.size() != base.size() + 1 + kDigits + suffix.size()) return false;
    if (have.compare(0, base.size(), base) != 0 || have[base.size()] != '.') return false;
    for (std::size_t i = base.size() + 1; i < base.size() + 1 + kDigits; ++i) {
        const auto c = have[i];
        if (!((c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'))) return false;
    }
    const std::size_t tail = base.size() + 1 + kDigits;
    for (std::size_t i = 0; i < suffix.size(); ++i)
        if (have[tail + i] != static_cast<Text::value_type>(static_cast<unsigned char>(suffix[i]))) return false;
    return true;
}

}  // namespace hadrel::host
