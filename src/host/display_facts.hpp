#pragma once
// What the system tells of its display adapter and of the web view runtime it offers: the
// kernel's display devices and WebKitGTK on Linux; the display devices and the runtime's
// registration in the registry on Windows.

#include <optional>
#include <string>

namespace hadrel::host {

struct DisplayAdapter {
    std::string name;
    std::string driver_version;
    bool virtual_adapter = false;  // a basic, emulated or firmware frame buffer
};

std::optional<DisplayAdapter> first_display_adapter();
bool web_view_runtime_present();

}  // namespace hadrel::host
