#include "state/startup.hpp"

#include <filesystem>
#include <system_error>

#include "app/data_layout.hpp"
#include "app/settings_store.hpp"
#include "auth/account_store.hpp"
#include "host/data_protection.hpp"
#include "instances/instance_store.hpp"
#include "java/jdk_staging.hpp"
#include "loaders/loader_temporaries.hpp"
#include "mods/mod_download_leftovers.hpp"

namespace hadrel {

net::HttpClient program_http_client(std::optional<std::chrono::milliseconds> stall_limit) {
    return net::HttpClient::with_connect_timeout(net::kConnectTimeout)
        .with_stall_limit(stall_limit.value_or(net::kStallLimit));
}

void remove_stale_temporaries_on_setup(const AppHandle& app) {
    // The token key lives outside the app data directory.
    host::DataProtection::for_current_user().remove_stale_temporaries();
    SettingsStore::remove_stale_temporaries(app);
    remove_stale_account_temporaries(app);
    auto layout = data_layout(app);
    if (!layout) return;
    remove_replaced_jdks(layout->jdks());
    namespace fs = std::filesystem;
    std::error_code ec;
    for (fs::directory_iterator it(layout->instances(), ec); !ec && it != fs::directory_iterator(); it.increment(ec)) {
        std::error_code not_folder;
        if (!it->is_directory(not_folder)) continue;
        InstanceStore::remove_stale_temporaries(it->path());
        remove_stale_loader_temporaries(it->path());
        remove_stale_mod_downloads(it->path());
    }
}

}  // namespace hadrel
