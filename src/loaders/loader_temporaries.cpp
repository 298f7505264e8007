#include "loaders/loader_temporaries.hpp"

#include <array>
#include <string_view>

#include "host/path_text.hpp"
#include "host/stale_temporaries.hpp"
#include "host/unique_file.hpp"
#include "loaders/install_profile.hpp"
#include "loaders/loader_info.hpp"
#include "loaders/loader_profile_fetch.hpp"
#include "loaders/loader_steps_mark.hpp"
#include "versions/loader_profile.hpp"

namespace hadrel {
namespace {

constexpr std::array<std::string_view, 4> kLoaderFiles{kLoaderInfoFileName, kLoaderProfileFileName,
                                                       kLoaderInstallFileName, kLoaderStepsMarkFileName};

}  // namespace

void remove_stale_loader_temporaries(const std::filesystem::path& instance_folder) {
    for (std::string_view name : kLoaderFiles)
        host::remove_stale_temporaries(instance_folder / host::path_from_utf8(name));
    host::remove_stale_temporaries(instance_folder / host::path_from_utf8(kInstallerDownloadName),
                                  host::kPartSuffix);
}

}  // namespace hadrel
