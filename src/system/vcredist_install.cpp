#include "system/vcredist_install.hpp"

#include <fmt/format.h>

#include "app/data_layout.hpp"
#include "app/log.hpp"
#include "host/code_signature.hpp"
#include "host/file_io.hpp"
#include "host/process.hpp"
#include "json/writer.hpp"
#include "net/http_client.hpp"

namespace hadrel {

SignatureCheck system_signature_check() {
    return {[](const std::filesystem::path& file) { return host::verify_code_signature(file, "Microsoft Corporation"); },
            host::code_signature_check_unavailable()};
}

namespace {

LauncherError not_started(std::string_view reason) {
    return new_launcher_error(ErrorCode::spawn_error, fmt::format("Не удалось запустить vc_redist: {}", reason));
}

}  // namespace

std::string vcredist_started_record(const std::string& timestamp) {
    json::Writer w(json::Layout::compact);
    w.begin_object();
    w.key("level");
    w.string("INFO");
    w.key("message");
    w.string("Установщик VC++ запущен. После завершения перезапустите лаунчер.");
    w.key("source");
    w.string("prereq");
    w.key("timestamp");
    w.string(timestamp);
    w.end_object();
    return w.take();
}

Expected<void> VcRedistInstaller::install(const AppHandle& app, const net::HttpClient& client,
                                          std::string_view base_url, const SignatureCheck& check) {
    // An installer that could never be started is not worth downloading.
    if (check.unavailable) return std::unexpected(not_started(*check.unavailable));
    emit_game_log(app, LogLevel::info, "prereq", "Скачиваем Microsoft Visual C++ Redistributable 2015–2022…");
    auto layout = data_layout(app);
    if (!layout) return std::unexpected(layout.error());
    const auto runtime = layout->runtime();
    if (auto made = host::create_dirs(runtime); !made) return std::unexpected(made.error());
    const auto installer = runtime / "vc_redist.x64.exe";

    // One install at a time: another call must not replace the file between this call's
    // signature check and its start.
    std::lock_guard alone(one_at_a_time_);
    auto body = client.get_bytes(std::string(base_url) + "/vs/17/release/vc_redist.x64.exe", net::kInstallerLimit);
    if (!body) return std::unexpected(launcher_error_from_http(body.error()));
    // Written beside and moved over: a failed write leaves an earlier installer as it was.
    if (auto written = host::write_file_atomic(installer, *body); !written) return std::unexpected(written.error());

    if (auto verified = check.verify(installer); !verified) return std::unexpected(not_started(verified.error()));
    emit_game_log(app, LogLevel::warn, "prereq", "Запуск установщика VC++ — подтвердите UAC, если появится запрос");

    host::ProcessSpec spec;
    spec.program = installer;
    spec.args = {"/install", "/quiet", "/norestart"};
    spec.stdout_mode = host::StdioMode::null;
    spec.stderr_mode = host::StdioMode::null;
    spec.creation_flags = host::kCreateNoWindow;
    if (auto started = host::start_detached(spec); !started)
        return std::unexpected(not_started(io_error_text(started.error())));
    (void)app.emit("game-log", vcredist_started_record(local_time_of_day()));
    return {};
}

}  // namespace hadrel
