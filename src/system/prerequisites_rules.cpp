#include "system/prerequisites_rules.hpp"


namespace hadrel {

const std::string_view kVcRedistScript =
    "\ntry { (Get-ItemProperty 'HKLM:\\SOFTWARE\\Microsoft\\VisualStudio\\14.0\\VC\\Runtimes\\x64' -ErrorAction Stop)"
    ".Version } catch { '' }\n";

const std::string_view kGpuScript =
    "\nGet-CimInstance Win32_VideoController | Where-Object { $_.Name } | Select-Object -First 1 Name,DriverVersion | "
    "ConvertTo-Json -Compress\n";

const std::string_view kWebView2Script =
    "\n$paths = @(\n"
    " 'HKLM:\\SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}',\n"
    " 'HKCU:\\SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}'\n"
    ")\n"
    "foreach ($p in $paths) { if (Test-Path $p) { if ((Get-ItemProperty $p).pv) { 'yes'; break } } }\n";

bool vcredist_version_ok(std::string_view version) {
    while (!version.empty() && version.front() == 'v') version.remove_prefix(1);
    return version.size() >= 3 && version.starts_with("14.");
}

std::optional<GpuInfo> gpu_from_query(std::string_view output) {
    auto value = json::parse_value(output);
    if (!value) return std::nullopt;
    const json::Value* name = value->find("Name");
    if (!name || !name->as_string() || name->as_string()->empty()) return std::nullopt;
    GpuInfo gpu;
    gpu.name = *name->as_string();
    if (const json::Value* driver = value->find("DriverVersion"); driver && driver->as_string())
        gpu.driverVersion = *driver->as_string();
    gpu.software = is_basic_display_adapter(gpu.name);
    return gpu;
}

bool is_basic_display_adapter(std::string_view name) {
    // The marks are ASCII, and no other character lowercases to a letter they hold, so ASCII
    // lowercasing finds them wherever a full Unicode lowercasing would.
    std::string lower(name);
    for (char& c : lower)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    for (std::string_view mark : {"basic display", "standard vga", "microsoft basic"})
        if (lower.find(mark) != std::string::npos) return true;
    return false;
}

}  // namespace hadrel
