#include "commands/store_temporaries.hpp"

#include <array>
#include <string_view>
#include <system_error>

#include "app/data_layout.hpp"
#include "host/path_text.hpp"
#include "host/stale_temporaries.hpp"
#include "instances/instance_store.hpp"
#include "loaders/install_profile.hpp"
#include "loaders/loader_info.hpp"
#include "loaders/loader_profile_fetch.hpp"
#include "loaders/loader_steps_mark.hpp"
#include "versions/loader_profile.hpp"

namespace hadrel::commands {
namespace {

namespace fs = std::filesystem;

constexpr std::array<std::string_view, 2> kDataFiles{"settings.json", "auth.json"};
constexpr std::array<std::string_view, 5> kInstanceFiles{kInstanceFileName, kLoaderInfoFileName, kLoaderProfileFileName,
                                                         kLoaderInstallFileName, kLoaderStepsMarkFileName};

void remove_in(const fs::path& folder, std::string_view name, std::string_view suffix = ".tmp") {
    host::remove_stale_temporaries(folder / host::path_from_utf8(name), suffix);
}

}  // namespace

void remove_stale_temporaries_on_setup(const AppHandle& app) {
    auto layout = data_layout(app);
    if (!layout) return;
    for (std::string_view name : kDataFiles) remove_in(layout->root(), name);
    std::error_code ec;
    for (fs::directory_iterator it(layout->instances(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code not_folder;
        if (!it->is_directory(not_folder)) continue;
        for (std::string_view name : kInstanceFiles) remove_in(it->path(), name);
        remove_in(it->path(), kInstallerDownloadName, ".part");
    }
}

}  // namespace hadrel::commands
