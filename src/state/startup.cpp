#include "state/startup.hpp"

#include "host/data_protection.hpp"
#include "host/file_io.hpp"

namespace hadrel {

net::HttpClient program_http_client(std::optional<std::chrono::milliseconds> stall_limit) {
    return net::HttpClient::with_connect_timeout(net::kConnectTimeout)
        .with_stall_limit(stall_limit.value_or(net::kStallLimit));
}

void load_settings_on_setup(const AppHandle& app, AppState& state) {
    auto dir = app.app_data_dir();
    if (!dir) return;
    auto bytes = host::read_file(*dir / "settings.json");
    if (!bytes) return;
    auto settings = deserialize_settings(*bytes, host::DataProtection::for_current_user());
    if (!settings) return;
    if (auto guard = state.settings.lock()) **guard = std::move(*settings);
}

}  // namespace hadrel
