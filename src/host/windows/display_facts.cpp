#include "host/display_facts.hpp"

#include <windows.h>

#include <string_view>

#include "host/windows/wide_text.hpp"

namespace hadrel::host {
namespace {

// A text value of a registry key, or "" when the key or the value is missing.
std::wstring registry_text(HKEY root, const std::wstring& key, const wchar_t* value) {
    DWORD bytes = 0;
    if (::RegGetValueW(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, nullptr, &bytes) != ERROR_SUCCESS ||
        bytes < sizeof(wchar_t))
        return {};
    std::wstring text(bytes / sizeof(wchar_t), L'\0');
    if (::RegGetValueW(root, key.c_str(), value, RRF_RT_REG_SZ, nullptr, text.data(), &bytes) != ERROR_SUCCESS)
        return {};
    text.resize(::wcsnlen(text.c_str(), text.size()));
    return text;
}

// The display device's driver key ("\Registry\Machine\System\...") as a key under HKEY_LOCAL_MACHINE.
std::wstring machine_key(std::wstring_view device_key) {
    constexpr std::wstring_view kMachine = L"\\Registry\\Machine\\";
    if (device_key.size() < kMachine.size() ||
        ::CompareStringOrdinal(device_key.data(), static_cast<int>(kMachine.size()), kMachine.data(),
                               static_cast<int>(kMachine.size()), TRUE) != CSTR_EQUAL)
        return {};
    return std::wstring(device_key.substr(kMachine.size()));
}

}  // namespace

// The primary display device, or else the first the system lists. Whether it is a basic adapter
// shows in its name ("Microsoft Basic Display Adapter"), which the prerequisite rules read.
std::optional<DisplayAdapter> first_display_adapter() {
    std::optional<DISPLAY_DEVICEW> chosen;
    DISPLAY_DEVICEW device{};
    device.cb = sizeof device;
    for (DWORD i = 0; ::EnumDisplayDevicesW(nullptr, i, &device, 0); ++i) {
        if (device.DeviceString[0] != L'\0' && (!chosen || (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE))) {
            chosen = device;
            if (device.StateFlags & DISPLAY_DEVICE_PRIMARY_DEVICE) break;
        }
        device = DISPLAY_DEVICEW{};
        device.cb = sizeof device;
    }
    if (!chosen) return std::nullopt;
    DisplayAdapter adapter;
    adapter.name = narrow(chosen->DeviceString);
    if (const std::wstring key = machine_key(chosen->DeviceKey); !key.empty())
        adapter.driver_version = narrow(registry_text(HKEY_LOCAL_MACHINE, key, L"DriverVersion"));
    return adapter;
}

// The runtime's installer records its version ("pv") for the machine or for the user.
bool web_view_runtime_present() {
    constexpr const wchar_t* kClient = L"{F3017226-FE2A-4295-8BDF-00C3A9A7E4C5}";
    const std::wstring machine = std::wstring(L"SOFTWARE\\WOW6432Node\\Microsoft\\EdgeUpdate\\Clients\\") + kClient;
    const std::wstring user = std::wstring(L"SOFTWARE\\Microsoft\\EdgeUpdate\\Clients\\") + kClient;
    return !registry_text(HKEY_LOCAL_MACHINE, machine, L"pv").empty() ||
           !registry_text(HKEY_CURRENT_USER, user, L"pv").empty();
}

}  // namespace hadrel::host
