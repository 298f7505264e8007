#include "mods/mod_download_leftovers.hpp"

#include <algorithm>

#include "host/path_text.hpp"
#include "host/stale_temporaries.hpp"
#include "instances/instance_list.hpp"

namespace hadrel {
namespace {

constexpr std::string_view kPartSuffix = ".part";
constexpr std::size_t kUniqueDigits = 16;

// "<stem>.<16 lower-case hex digits>" gives the stem; anything else nothing.
std::string_view without_unique_digits(std::string_view name) {
    if (name.size() < kUniqueDigits + 2) return {};
    const std::string_view digits = name.substr(name.size() - kUniqueDigits);
    if (name[name.size() - kUniqueDigits - 1] != '.') return {};
    const bool hex = std::all_of(digits.begin(), digits.end(),
                                 [](char c) { return (c >= '0' && c <= '9') || (c >= 'a' && c <= 'f'); });
    return hex ? name.substr(0, name.size() - kUniqueDigits - 1) : std::string_view{};
}

}  // namespace

bool is_mod_download_part(std::string_view file_name) {
    if (!file_name.ends_with(kPartSuffix)) return false;
    const std::string_view mod = file_name.substr(0, file_name.size() - kPartSuffix.size());
    return has_jar_extension(mod) || has_jar_extension(without_unique_digits(mod));
}

void remove_stale_mod_downloads(const std::filesystem::path& instance_folder) {
    host::remove_stale_files(instance_folder / "mods", [](const std::filesystem::path& name) {
        return is_mod_download_part(host::path_to_utf8_lossy(name));
    });
}

}  // namespace hadrel
