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

}  // namespace hadrel::host
