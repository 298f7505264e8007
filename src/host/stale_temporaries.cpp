#include "host/stale_temporaries.hpp"

#include <system_error>
#include <vector>

#include "host/file_io.hpp"
#include "host/unique_file.hpp"

namespace hadrel::host {

void remove_stale_files(const std::filesystem::path& folder,
                        const std::function<bool(const std::filesystem::path& name)>& is_own) {
    // The names first: entries are removed from the folder being listed.
    std::vector<std::filesystem::path> found;
    std::error_code ec;
    for (std::filesystem::directory_iterator it(folder, ec); !ec && it != std::filesystem::directory_iterator();
         it.increment(ec))
        if (is_own(it->path().filename())) found.push_back(it->path());
    for (const std::filesystem::path& entry : found)
        if (is_file_older_than_program(entry)) (void)remove_file(entry);
}

void remove_stale_temporaries(const std::filesystem::path& target, std::string_view suffix) {
    std::filesystem::path folder = target.parent_path();
    if (folder.empty()) folder = ".";
    remove_stale_files(folder, [&](const std::filesystem::path& name) { return is_unique_name_of(name, target, suffix); });
}

}  // namespace hadrel::host
