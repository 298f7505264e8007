#include "commands/dispatcher.hpp"

#include <exception>
#include <memory>
#include <fmt/format.h>

#include "commands/command_table.hpp"

namespace hadrel::commands {
namespace {

Reply to_reply(Answer answer) {
    if (answer) return Reply{Reply::Kind::ok, std::move(*answer)};
    if (auto* e = std::get_if<LauncherError>(&answer.error()))
        return Reply{Reply::Kind::error, serialize_launcher_error(*e)};
    return Reply{Reply::Kind::refusal, std::get<Refusal>(answer.error()).text};
}

}  // namespace

std::string unknown_command_text(std::string_view name) { return fmt::format("Command {} not found", name); }

bool Dispatcher::invoke_handler(Invocation& invocation) {
    const Handler handler = command_table().find(invocation.name);
    if (!handler) return false;
    // Numbered here, on the caller's thread, so the number keeps the order the calls came in.
    const std::uint64_t arrival = state_.call_arrivals.fetch_add(1) + 1;
    auto call = std::make_shared<Invocation>(std::move(invocation));
    const auto taken = runner_.spawn([this, handler, arrival, call] {
        static const json::Value kNoArgs = json::Object{};
        const json::Value& args = call->args.as_object() ? call->args : kNoArgs;
        CommandContext ctx{call->name, args, app_, state_, arrival};
        Answer answer;
        try {
            answer = handler(ctx);
        } catch (const std::exception& e) {
            // Nothing is meant to throw; should something still do, the page gets a failure, not a hang.
            answer = fail(new_launcher_error(ErrorCode::io_error, e.what()));
        }
        call->respond(to_reply(std::move(answer)));
    });
    // No worker could start: the call is answered here, with the system's reason.
    if (!taken) call->respond(to_reply(fail(taken.error())));
    return true;
}

}  // namespace hadrel::commands
