// get_system_info, get_prerequisites and install_vcredist: what the machine has, and the
// Visual C++ runtime install. None of the first two ever fails.

#include <optional>
#include <string>
#include <tuple>

#include "commands/command_table.hpp"
#include "host/memory.hpp"
#include "host/platform.hpp"
#include "java/java.hpp"
#include "system/prerequisites.hpp"
#include "system/vcredist_install.hpp"

namespace hadrel::commands {
namespace {

struct SystemInfo {
    std::uint64_t totalRamMb = 0;
    std::uint64_t availableRamMb = 0;
    std::string os;
    std::string arch;
    std::optional<JavaInfo> java;

    static constexpr std::string_view json_name = "SystemInfo";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("totalRamMb", &SystemInfo::totalRamMb), field("availableRamMb", &SystemInfo::availableRamMb),
                          field("os", &SystemInfo::os), field("arch", &SystemInfo::arch), field("java", &SystemInfo::java)};
    }
};

Answer get_system_info(CommandContext& ctx) {
    SystemInfo info;
    if (auto memory = host::read_memory()) {
        info.totalRamMb = memory->total_bytes >> 20;
        info.availableRamMb = memory->available_bytes >> 20;
    }
    info.os = std::string(ctx.app.platform().os_name);
    info.arch = std::string(ctx.app.platform().arch);
    // The system's own Java only: the launcher's downloaded JDK is not reported here.
    if (auto java = search_java(Settings{}, 17)) info.java = to_java_info(std::move(*java));
    return json_answer(info);
}

Answer get_prerequisites(CommandContext&) { return json_answer(check_prerequisites(host::current_platform())); }

Answer install_vcredist_command(CommandContext& ctx) {
    if (auto done = ctx.state.vcredist.install(ctx.app, ctx.state.http, ctx.state.endpoints.vc_redist,
                                               system_signature_check());
        !done)
        return fail(done.error());
    return null_answer();
}

}  // namespace

void add_system_fact_commands(CommandTable& table) {
    table.set("get_system_info", &get_system_info);
    table.set("get_prerequisites", &get_prerequisites);
    table.set("install_vcredist", &install_vcredist_command);
}

}  // namespace hadrel::commands
