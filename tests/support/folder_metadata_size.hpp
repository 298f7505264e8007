#pragma once
// The size a folder's own metadata gives it, as a listing of entries shows it: on Linux the size of
// the folder's entry table; Windows gives a folder none (0). Nothing when the folder cannot be read.

#include <cstdint>
#include <filesystem>
#include <optional>

#ifndef _WIN32
#include <sys/stat.h>
#endif

namespace hadrel::testing {

inline std::optional<std::uint64_t> folder_metadata_size([[maybe_unused]] const std::filesystem::path& folder) {
#ifdef _WIN32
    return 0;
#else
    struct ::stat st {};
    if (::lstat(folder.c_str(), &st) != 0) return std::nullopt;
    return static_cast<std::uint64_t>(st.st_size);
#endif
}

}  // namespace hadrel::testing
