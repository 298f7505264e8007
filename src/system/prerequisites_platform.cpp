#include "host/display_facts.hpp"
#include "system/prerequisites.hpp"

namespace hadrel {

Prerequisites check_prerequisites() {
#ifdef _WIN32
    return check_prerequisites_with_powershell();
#else
    // No Visual C++ runtime exists here; the adapter and the web view come from Linux itself.
    Prerequisites p;
    if (auto adapter = host::first_display_adapter())
        p.gpu = GpuInfo{adapter->name, adapter->driver_version,
                        adapter->virtual_adapter || is_basic_display_adapter(adapter->name)};
    p.webview2 = host::web_view_runtime_present();
    return p;
#endif
}

}  // namespace hadrel
