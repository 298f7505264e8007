#include "shell/command_call.hpp"

namespace hadrel::shell {

std::optional<commands::Reply> call_command(const CommandInvoker& table, std::string name, json::Value args,
                                            std::function<void(commands::Reply)> respond) {
    commands::Invocation invocation{name, std::move(args), std::move(respond)};
    if (table(invocation)) return std::nullopt;
    return commands::Reply{commands::Reply::Kind::refusal, commands::unknown_command_text(name)};
}

}  // namespace hadrel::shell
