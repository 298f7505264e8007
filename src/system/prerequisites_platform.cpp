#include "host/display_facts.hpp"
#include "system/prerequisites.hpp"

namespace hadrel {

Prerequisites check_prerequisites_from_host_facts() {
    // No Visual C++ runtime exists there; the adapter and the web view come from the system itself.
    Prerequisites p;
    if (auto adapter = host::first_display_adapter())
        p.gpu = GpuInfo{adapter->name, adapter->driver_version,
                        adapter->virtual_adapter || is_basic_display_adapter(adapter->name)};
    p.webview2 = host::web_view_runtime_present();
    return p;
}

Prerequisites check_prerequisites(const host::TargetPlatform& platform) {
    if (platform.os_name == host::kWindows.os_name) return check_prerequisites_with_powershell();
    return check_prerequisites_from_host_facts();
}

}  // namespace hadrel
