#pragma once
// Which stdio host the process-level tests drive. By default the Linux build's own; when
// HADREL_TEST_WINDOWS_HOST names the Windows build's hadrel-host.exe (scripts/test-windows sets
// it), that program under Wine, with the stand-in java.exe named by HADREL_TEST_STAND_IN_JAVA as
// the machine's Java. Values that differ by platform (class-path separator, natives, the JDK's
// archive and executable, "windows"/"linux") come from the platform under test, and the paths a
// test hands to the host or expects from it are written as that platform names them (Wine shows
// this machine's root as the drive Z:).

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <gtest/gtest.h>

#include "host/file_io.hpp"
#include "host/platform.hpp"
#include "host/process.hpp"
#include "json/json.hpp"

namespace hadrel::testing {

inline std::optional<std::filesystem::path> env_path_of(const char* name) {
    const char* value = std::getenv(name);
    if (!value || !*value) return std::nullopt;
    return std::filesystem::absolute(value);
}

// The Windows host under Wine, when the run asks for it.
inline const std::optional<std::filesystem::path>& windows_host_exe() {
    static const std::optional<std::filesystem::path> exe = env_path_of("HADREL_TEST_WINDOWS_HOST");
    return exe;
}
inline bool host_is_windows() { return windows_host_exe().has_value(); }
inline const host::TargetPlatform& host_platform() { return host_is_windows() ? host::kWindows : host::kLinux; }

// A path of this machine as the host under test names it: "/tmp/x/y" is "Z:\tmp\x\y" to a Windows
// program under Wine.
inline std::string host_path(const std::filesystem::path& path) {
    if (!host_is_windows()) return path.string();
    std::string out = "Z:" + path.lexically_normal().string();
    for (char& c : out)
        if (c == '/') c = '\\';
    return out;
}

// The stand-in java.exe of the Windows build.
inline std::filesystem::path stand_in_java_exe() {
    static const std::optional<std::filesystem::path> exe = env_path_of("HADREL_TEST_STAND_IN_JAVA");
    EXPECT_TRUE(exe) << "HADREL_TEST_STAND_IN_JAVA names the stand-in java.exe of the Windows build";
    return exe.value_or("java.exe");
}

// The machine's Java as the host under test names it: the JVM on Linux, the stand-in java.exe
// (which keeps the Java stand-in game's contract, see tests/fixtures/stand_in_java.cpp) on Windows.
inline std::string machine_java() {
    return host_is_windows() ? host_path(stand_in_java_exe()) : std::string("/usr/bin/java");
}

// A JSON string of the text (a Windows path's backslashes escaped).
inline std::string json_string(std::string_view text) { return json::write_compact(json::Value(std::string(text))); }

// A Java home for the Windows host under Wine, where the machine's JVM cannot run: <home>/bin
// holds the stand-in java.exe answering "-version" with `version_line`. The folder.
inline std::filesystem::path stand_in_java_home(const std::filesystem::path& home, std::string_view version_line) {
    std::filesystem::create_directories(home / "bin");
    std::filesystem::copy_file(stand_in_java_exe(), home / "bin" / "java.exe",
                               std::filesystem::copy_options::overwrite_existing);
    EXPECT_TRUE(host::write_file(home / "bin" / "java-version.txt", std::string(version_line) + "\n"));
    return home;
}

// How to start the host under test with `args`. Under Wine the host is started through Wine's
// cmd, which first names the application-data folders: Wine sets APPDATA and LOCALAPPDATA of the
// first Windows process from its own prefix, and a child keeps what its parent set. Both follow
// this process's XDG_DATA_HOME (a test's UserFolders), so the data folder is the same on both.
// Arguments that are absolute paths of this machine are handed over as the host names them. The
// child this program starts is then Wine's, which ends with the host and passes on its exit code;
// the host itself ends when its input closes.
inline host::ProcessSpec host_process_spec(const std::filesystem::path& linux_host, std::vector<std::string> args) {
    host::ProcessSpec spec;
    if (!host_is_windows()) {
        spec.program = linux_host;
        spec.args = std::move(args);
        return spec;
    }
    const char* wine = std::getenv("HADREL_TEST_WINE");
    spec.program = wine && *wine ? wine : "wine";
    spec.args = {"cmd", "/c"};
    if (const auto data = env_path_of("XDG_DATA_HOME"))
        for (const char* name : {"APPDATA", "LOCALAPPDATA"})
            spec.args.insert(spec.args.end(), {"set", std::string(name) + "=" + host_path(*data) + "&&"});
    spec.args.push_back(host_path(*windows_host_exe()));
    // Wine's own processes started on the way (a console host for the program) may outlive the
    // test: none of them may hold this program's output, which CTest reads to its end.
    spec.stderr_mode = host::StdioMode::null;
    for (std::string& arg : args) {
        // cmd reads the command line itself: no argument may need quoting or hold its operators.
        EXPECT_EQ(arg.find_first_of(" \t\"&|<>^%()"), std::string::npos) << arg;
        spec.args.push_back(arg.starts_with('/') ? host_path(arg) : std::move(arg));
    }
    return spec;
}

}  // namespace hadrel::testing
