// The prerequisite rules, the PowerShell queries (against a stand-in powershell on PATH) and the
// Visual C++ runtime install against a loopback download service.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <iterator>
#include <set>
#include <sstream>
#include <thread>
#include <vector>

#include "state/state.hpp"
#include "host/display_facts.hpp"
#include "host/file_io.hpp"
#include "host/path_text.hpp"
#include "support/eventually.hpp"
#include "support/fake_server.hpp"
#include "support/loopback_endpoints.hpp"
#include "support/process_watch.hpp"
#include "support/recording_sink.hpp"
#include "support/scoped_env.hpp"
#include "support/script_file.hpp"
#include "support/test_child.hpp"
#include "support/this_system.hpp"
#include "support/user_folders.hpp"
#include "system/prerequisites.hpp"
#include "system/vcredist_install.hpp"

namespace hadrel::testing {
namespace {

using namespace std::chrono_literals;

TEST(Prerequisites, VcRedistVersionRule) {
    struct Row {
        const char* version;
        bool ok;
    };
    for (const Row& row : {Row{"v14.38.33135.00", true}, Row{"14.0", true}, Row{"vv14.1", true}, Row{"V14.38", false},
                           Row{"v12.0", false}, Row{"14", false}, Row{"", false}, Row{"14.", true}}) {
        EXPECT_EQ(vcredist_version_ok(row.version), row.ok) << row.version;
    }
}

TEST(Prerequisites, GraphicsQueryReading) {
    struct Row {
        const char* output;
        std::optional<GpuInfo> gpu;
    };
    const Row rows[] = {
        {R"({"Name":"NVIDIA GeForce RTX 3060","DriverVersion":"31.0.15.3623"})",
         GpuInfo{"NVIDIA GeForce RTX 3060", "31.0.15.3623", false}},
        {R"( {"Name":"Microsoft Basic Display Adapter","DriverVersion":null} )",
         GpuInfo{"Microsoft Basic Display Adapter", "", true}},
        {R"({"Name":"STANDARD VGA Graphics Adapter","DriverVersion":10})", GpuInfo{"STANDARD VGA Graphics Adapter", "", true}},
        {R"({"Name":"Intel(R) UHD Graphics"})", GpuInfo{"Intel(R) UHD Graphics", "", false}},
        {"", std::nullopt},
        {R"({"Name":""})", std::nullopt},
        {R"({"Name":5})", std::nullopt},
        {R"(["Name"])", std::nullopt},
        {R"({"Name":"A"} x)", std::nullopt},
    };
    for (const Row& row : rows) EXPECT_EQ(gpu_from_query(row.output), row.gpu) << row.output;
}

TEST(Prerequisites, ScriptsAndProcessSpec) {
    EXPECT_EQ(kVcRedistScript.size(), 128u);
    EXPECT_EQ(kGpuScript.size(), 137u);
    EXPECT_EQ(kWebView2Script.size(), 296u);
    const auto spec = powershell_spec(kGpuScript);
    EXPECT_EQ(spec.program, "powershell");
    EXPECT_EQ(spec.args, (std::vector<std::string>{"-NoProfile", "-NonInteractive", "-Command", std::string(kGpuScript)}));
    EXPECT_EQ(spec.stdout_mode, host::StdioMode::pipe);
    EXPECT_EQ(spec.stderr_mode, host::StdioMode::null);
    EXPECT_EQ(spec.stdin_mode, host::StdioMode::null);
    EXPECT_EQ(spec.creation_flags, 0x08000000u);
}

// A stand-in powershell on PATH: records its arguments and answers by the script it was given.
class FakePowerShell : public ::testing::Test {
protected:
    void SetUp() override {
        if (on_windows()) GTEST_SKIP() << "the stand-in powershell is a shell script";
    }
    void install(std::string_view answers) {
        write_script(dir.path() / "bin" / "powershell",
                     "for a in \"$@\"; do printf '%s\\n--\\n' \"$a\"; done >> \"" + (dir.path() / "argv.log").string() +
                         "\"\n" + std::string(answers));
    }
    TempDir dir;
    ScopedEnv path{"PATH", (dir.path() / "bin").string() + ":/usr/bin:/bin"};
};

TEST_F(FakePowerShell, ThreeQueriesInOrder) {
    install(R"(case "$4" in
  *VisualStudio*) printf '\302\240 v14.38.33135.00\342\200\203\r\n' ;;
  *Win32_VideoController*) printf '{"Name":"Basic Display \377","DriverVersion":"1.0"}\n' ;;
  *EdgeUpdate*) printf 'yes\n' ;;
esac)");
    const Prerequisites p = check_prerequisites_with_powershell();
    EXPECT_TRUE(p.vcredist);
    EXPECT_EQ(p.vcredistVersion, "v14.38.33135.00");
    ASSERT_TRUE(p.gpu);
    EXPECT_EQ(p.gpu->name, "Basic Display \xEF\xBF\xBD");
    EXPECT_TRUE(p.gpu->software);
    EXPECT_TRUE(p.webview2);
    EXPECT_EQ(json::write_compact(p),
              R"({"vcredist":true,"vcredistVersion":"v14.38.33135.00","gpu":{"name":"Basic Display )"
              "\xEF\xBF\xBD"
              R"(","driverVersion":"1.0","software":true},"webview2":true})");
    const std::string argv = *host::read_file(dir.path() / "argv.log");
    const std::string first = "-NoProfile\n--\n-NonInteractive\n--\n-Command\n--\n" + std::string(kVcRedistScript) + "\n--\n";
    EXPECT_TRUE(argv.starts_with(first)) << argv;
}

// The platform decides where the answer comes from: PowerShell for Windows, the host's own facts
// for Linux, which never start PowerShell.
TEST_F(FakePowerShell, ThePlatformChoosesTheQueries) {
    install(R"(case "$4" in
  *VisualStudio*) printf 'v14.38.33135.00\n' ;;
  *Win32_VideoController*) printf '{"Name":"NVIDIA GeForce RTX 3060","DriverVersion":"31.0.15.3623"}\n' ;;
  *EdgeUpdate*) printf 'yes\n' ;;
esac)");
    const Prerequisites windows_answer = check_prerequisites(host::kWindows);
    EXPECT_EQ(json::write_compact(windows_answer),
              R"({"vcredist":true,"vcredistVersion":"v14.38.33135.00","gpu":{"name":"NVIDIA GeForce RTX 3060",)"
              R"("driverVersion":"31.0.15.3623","software":false},"webview2":true})");
    ASSERT_TRUE(host::remove_file(dir.path() / "argv.log"));

    const Prerequisites linux_answer = check_prerequisites(host::kLinux);
    EXPECT_EQ(json::write_compact(linux_answer), json::write_compact(check_prerequisites_from_host_facts()));
    EXPECT_FALSE(linux_answer.vcredist);
    EXPECT_EQ(linux_answer.vcredistVersion, "");
    EXPECT_EQ(linux_answer.webview2, host::web_view_runtime_present());
    const auto adapter = host::first_display_adapter();
    ASSERT_EQ(linux_answer.gpu.has_value(), adapter.has_value());
    if (adapter) {
        EXPECT_EQ(linux_answer.gpu->name, adapter->name);
    }
    EXPECT_FALSE(std::filesystem::exists(dir.path() / "argv.log")) << "PowerShell was started";
}

TEST_F(FakePowerShell, SilentOrHungQueriesGiveEmptyValues) {
    install("case \"$4\" in *EdgeUpdate*) sleep 30 ;; esac");
    const Prerequisites p = check_prerequisites_with_powershell(500ms);
    EXPECT_FALSE(p.vcredist);
    EXPECT_EQ(p.vcredistVersion, "");
    EXPECT_FALSE(p.gpu);
    EXPECT_FALSE(p.webview2);
}

TEST(Prerequisites, MissingPowerShellGivesEmptyValues) {
    TempDir empty;
    ScopedEnv path{"PATH", empty.path().string()};
    EXPECT_EQ(run_powershell(kVcRedistScript), "");
    EXPECT_FALSE(probe_webview2());
}

TEST(Prerequisites, StartedRecordKeysAreAlphabetical) {
    EXPECT_EQ(vcredist_started_record("12:34:56"),
              R"({"level":"INFO","message":"Установщик VC++ запущен. После завершения перезапустите лаунчер.","source":"prereq","timestamp":"12:34:56"})");
}

// The children of this process that were not there `before`. An earlier test's installer may
// still be ending, so a test compares the sets before and after its call.
std::vector<std::string> new_child_processes(const std::set<std::string>& before) {
    std::vector<std::string> added;
    std::ranges::set_difference(child_processes(), before, std::back_inserter(added));
    return added;
}

// A stand-in installer that waits for `go` (if given) and writes its arguments into `marker`: a
// shell script on Linux; on Windows the tests' child program, which the environment tells what
// to do (its `setup` holds the variables for as long as the test runs).
struct StandInInstaller {
    std::string body;
    std::optional<ScopedEnv> record;
    std::optional<ScopedEnv> wait_for;
};

void stand_in_installer(StandInInstaller& setup, const std::filesystem::path& marker,
                        const std::optional<std::filesystem::path>& go, const std::string& then = "") {
    if (on_windows()) {
        setup.body = host::read_file(test_child_program()).value_or("");
        setup.record.emplace("HADREL_TEST_CHILD_RECORD", host::path_to_utf8_lossy(marker));
        if (go) setup.wait_for.emplace("HADREL_TEST_CHILD_WAIT_FOR", host::path_to_utf8_lossy(*go));
        return;
    }
    setup.body = "#!/bin/sh\n";
    if (go)
        setup.body += "i=0\nwhile [ ! -e '" + go->string() + "' ] && [ $i -lt 600 ]; do sleep 0.05; i=$((i+1)); done\n";
    setup.body += "printf '%s ' \"$@\" > " + marker.string() + "\n" + then;
}

// A stand-in installer needs its execute bit on Linux.
void make_executable(const std::filesystem::path& file) {
    if (on_windows()) return;
    namespace fs = std::filesystem;
    fs::permissions(file, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                              fs::perms::others_read | fs::perms::others_exec);
}

class VcRedistInstall : public ::testing::Test {
protected:
    VcRedistInstall() {
        clear_proxy_environment();
        state.endpoints = loopback_endpoints(server.base_url());
    }
    std::filesystem::path installer() const { return folders.app_data() / "runtime" / "vc_redist.x64.exe"; }

    UserFolders folders;
    FakeServer server;
    RecordingSink sink;
    AppHandle app{sink};
    AppState state;
};

TEST_F(VcRedistInstall, VerifiedInstallerStartsDetachedWithQuietArguments) {
    const auto marker = folders.root() / "started";
    const auto go = folders.root() / "go";
    // The installer runs until the test lets it go (or half a minute passed): the answer must come
    // while it still runs.
    StandInInstaller stand_in;
    stand_in_installer(stand_in, marker, go);
    server.on("/vs/17/release/vc_redist.x64.exe", {.body = stand_in.body});
    std::filesystem::path checked;
    const auto accept = [&](const std::filesystem::path& file) -> std::expected<void, std::string> {
        checked = file;
        make_executable(file);
        return {};
    };
    ASSERT_TRUE(state.vcredist.install(app, state.http, state.endpoints.vc_redist, {accept, std::nullopt}));
    EXPECT_EQ(checked, installer());
    EXPECT_FALSE(std::filesystem::exists(marker)) << "answered only after the installer ended";
    ASSERT_TRUE(host::write_file(go, ""));
    // The marker may exist a moment before the installer has written its arguments into it.
    std::string arguments;
    eventually(
        [&] {
            arguments = host::read_file(marker).value_or("");
            return arguments == "/install /quiet /norestart ";
        },
        60s, 20ms);
    EXPECT_EQ(arguments, "/install /quiet /norestart ");
    const auto events = sink.events();
    ASSERT_EQ(events.size(), 3u);
    EXPECT_NE(events[0].payload.find("Скачиваем Microsoft Visual C++ Redistributable 2015–2022…"), std::string::npos);
    EXPECT_NE(events[1].payload.find(R"("level":"WARN")"), std::string::npos);
    EXPECT_TRUE(events[2].payload.starts_with(R"({"level":"INFO","message":"Установщик VC++ запущен.)"));
}

TEST_F(VcRedistInstall, RejectedSignatureStartsNothing) {
    // Started, it would still run when the call answers: a detached installer is a child of this
    // process until it ends.
    StandInInstaller stand_in;
    stand_in_installer(stand_in, folders.root() / "ran", std::nullopt, "exec sleep 30\n");
    server.on("/vs/17/release/vc_redist.x64.exe", {.body = stand_in.body});
    const auto reject = [](const std::filesystem::path& file) -> std::expected<void, std::string> {
        make_executable(file);
        return std::unexpected(std::string("подпись файла недействительна"));
    };
    const auto children_before = child_processes();
    auto result = state.vcredist.install(app, state.http, state.endpoints.vc_redist, {reject, std::nullopt});
    ASSERT_FALSE(result);
    EXPECT_EQ(display_launcher_error(result.error()), "[SPAWN_ERROR] Не удалось запустить vc_redist: подпись файла недействительна");
    EXPECT_EQ(new_child_processes(children_before), std::vector<std::string>{});
    EXPECT_FALSE(std::filesystem::exists(folders.root() / "ran"));
    EXPECT_TRUE(std::filesystem::exists(installer()));
}

TEST_F(VcRedistInstall, FailedDownloadKeepsEarlierInstaller) {
    ASSERT_TRUE(host::create_dirs(installer().parent_path()));
    ASSERT_TRUE(host::write_file(installer(), "earlier installer"));
    const SignatureCheck accept{[](const std::filesystem::path&) -> std::expected<void, std::string> { return {}; },
                                std::nullopt};
    auto result = state.vcredist.install(app, state.http, state.endpoints.vc_redist, accept);
    ASSERT_FALSE(result);
    EXPECT_EQ(result.error().code, ErrorCode::network_error);
    EXPECT_EQ(result.error().message, "HTTP status client error (404 Not Found) for url (" +
                                          server.url("/vs/17/release/vc_redist.x64.exe") + ")");
    EXPECT_EQ(*host::read_file(installer()), "earlier installer");
}

TEST_F(VcRedistInstall, ThisSystemFailsClosedBeforeDownloading) {
    if (on_windows()) GTEST_SKIP() << "Windows has the system's signature check";
    server.on("/vs/17/release/vc_redist.x64.exe", {.body = "MZ"});
    auto result = state.vcredist.install(app, state.http, state.endpoints.vc_redist, system_signature_check());
    ASSERT_FALSE(result);
    EXPECT_EQ(display_launcher_error(result.error()),
              "[SPAWN_ERROR] Не удалось запустить vc_redist: проверка цифровой подписи недоступна в этой системе");
    EXPECT_EQ(server.total_requests(), 0u);
    EXPECT_FALSE(std::filesystem::exists(installer().parent_path()));
}

}  // namespace
}  // namespace hadrel::testing
