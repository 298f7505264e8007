#include "host/display_facts.hpp"

#include <algorithm>
#include <filesystem>
#include <string_view>
#include <vector>

#include "host/file_io.hpp"

namespace hadrel::host {
namespace {

std::string first_line(const std::filesystem::path& file) {
    auto text = read_file(file);
    if (!text) return {};
    std::string line = text->substr(0, text->find('\n'));
    while (!line.empty() && (line.back() == ' ' || line.back() == '\r')) line.pop_back();
    return line;
}

bool is_virtual_driver(std::string_view driver) {
    constexpr std::string_view kVirtual[] = {"bochs-drm", "bochs",   "virtio_gpu", "virtio-gpu", "qxl",      "vmwgfx",
                                             "cirrus",    "vkms",    "simpledrm",  "vboxvideo",  "efifb",    "vesafb",
                                             "hyperv_drm", "mgag200", "ast",       "simple-framebuffer"};
    return std::find(std::begin(kVirtual), std::end(kVirtual), driver) != std::end(kVirtual);
}

}  // namespace

std::optional<DisplayAdapter> first_display_adapter() {
    std::error_code ec;
    std::vector<std::filesystem::path> cards;
    for (const auto& entry : std::filesystem::directory_iterator("/sys/class/drm", ec)) {
        const std::string name = entry.path().filename().string();
        // card0, card1, ... (not their connectors such as card0-HDMI-A-1)
        if (name.starts_with("card") && name.find('-') == std::string::npos) cards.push_back(entry.path());
    }
    std::sort(cards.begin(), cards.end());
    for (const auto& card : cards) {
        const auto device = card / "device";
        const std::string driver = std::filesystem::read_symlink(device / "driver", ec).filename().string();
        const std::string vendor = first_line(device / "vendor");
        const std::string product = first_line(device / "device");
        if (driver.empty() && vendor.empty()) continue;
        DisplayAdapter adapter;
        adapter.name = vendor.empty() ? driver : "PCI " + vendor + ":" + product + (driver.empty() ? "" : " (" + driver + ")");
        adapter.driver_version = first_line("/sys/module/" + driver + "/version");
        adapter.virtual_adapter = is_virtual_driver(driver);
        return adapter;
    }
    return std::nullopt;
}

// Looked up on disk rather than loaded: loading the web view library into a process that does not
// use it starts threads that outlive an unload.
bool web_view_runtime_present() {
    std::error_code ec;
    for (const char* dir : {"/usr/lib/x86_64-linux-gnu", "/usr/lib64", "/usr/lib", "/usr/local/lib"})
        if (std::filesystem::exists(std::filesystem::path(dir) / "libwebkit2gtk-4.1.so.0", ec)) return true;
    return false;
}

}  // namespace hadrel::host
