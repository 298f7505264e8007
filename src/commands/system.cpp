// detect_java and download_java.

#include "commands/command_table.hpp"
#include "download/progress.hpp"
#include "java/java.hpp"
#include "java/java_installer.hpp"

namespace hadrel::commands {
namespace {

// The automatic search with default settings, for Java 17 or newer.
Expected<JavaCandidate> find_java() {
    return search_java(Settings{}, 17);
}

Answer detect_java(CommandContext&) {
    auto found = find_java();
    if (!found) return fail(new_launcher_error(ErrorCode::java_not_found, "Java 17+ не найдена в системе"));
    return json_answer(to_java_info(std::move(*found)));
}

Answer download_java(CommandContext& ctx) {
    auto settings = ctx.state.settings.snapshot();
    if (!settings) return fail(std::move(settings).error());
    // A fresh stop source of its own, registered while the download runs: a cancel_launch sent
    // before it started cannot stop it, one sent while it runs does.
    const CancelSources::Registration cancel = ctx.state.java_download_cancels.add();
    ProgressTracker tracker(cancel.token());
    auto installed = ensure_java(ctx.app, ctx.state.jdk_source(), *settings, tracker, kDefaultJdkMajor, true);
    if (!installed) return fail(std::move(installed).error());
    return json_answer(to_java_info(std::move(*installed)));
}

}  // namespace

void add_system_commands(CommandTable& table) {
    table.set("detect_java", &detect_java);
    table.set("download_java", &download_java);
}

}  // namespace hadrel::commands
