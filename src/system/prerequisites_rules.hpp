#pragma once
// How the answers of the machine queries become the prerequisite record.

#include <optional>
#include <string>
#include <string_view>
#include <tuple>

#include "json/json.hpp"

namespace hadrel {

struct GpuInfo {
    std::string name;
    std::string driverVersion;
    bool software = false;

    static constexpr std::string_view json_name = "GpuInfo";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("name", &GpuInfo::name), field("driverVersion", &GpuInfo::driverVersion),
                          field("software", &GpuInfo::software)};
    }
    friend bool operator==(const GpuInfo&, const GpuInfo&) = default;
};

struct Prerequisites {
    bool vcredist = false;
    std::string vcredistVersion;
    std::optional<GpuInfo> gpu;
    bool webview2 = false;

    static constexpr std::string_view json_name = "Prerequisites";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("vcredist", &Prerequisites::vcredist),
                          field("vcredistVersion", &Prerequisites::vcredistVersion), field("gpu", &Prerequisites::gpu),
                          field("webview2", &Prerequisites::webview2)};
    }
};

// The query scripts, byte for byte.
extern const std::string_view kVcRedistScript;
extern const std::string_view kGpuScript;
extern const std::string_view kWebView2Script;

// Leading lower-case "v"s dropped, then at least three characters beginning with "14.".
bool vcredist_version_ok(std::string_view version);

// The adapter from the graphics query's JSON, or nothing when it names none.
std::optional<GpuInfo> gpu_from_query(std::string_view output);

// Whether the name (lower-cased with full Unicode rules) marks a basic display driver.
bool is_basic_display_adapter(std::string_view name);

}  // namespace hadrel
