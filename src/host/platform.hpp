#pragma once
// The values that differ between the Windows and the Linux build. Pure logic takes a
// TargetPlatform as a parameter so it can be tested with either platform's values.

#include <string_view>

namespace hadrel::host {

struct TargetPlatform {
    std::string_view os_name;             // "windows" / "linux": rule matching and system facts
    std::string_view arch;                // "x86_64"
    char classpath_separator;             // ';' / ':'
    char path_list_separator;             // separator of PATH: ';' / ':'
    std::string_view java_executable;     // "java.exe" / "java"
    std::string_view jdk_os;              // JDK service path segment: "windows" / "linux"
    std::string_view jdk_archive_suffix;  // ".zip" / ".tar.gz"
};

inline constexpr TargetPlatform kWindows{"windows", "x86_64", ';', ';', "java.exe", "windows", ".zip"};
inline constexpr TargetPlatform kLinux{"linux", "x86_64", ':', ':', "java", "linux", ".tar.gz"};

inline const TargetPlatform& current_platform() {
#ifdef _WIN32
    return kWindows;
#else
    return kLinux;
#endif
}

}  // namespace hadrel::host
