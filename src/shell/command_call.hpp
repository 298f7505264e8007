#pragma once
// One call of a command by its name, however it reached the program: from the page through the
// bridge, or from a line of the test host's standard input.

#include <functional>
#include <optional>
#include <string>

#include "commands/dispatcher.hpp"
#include "json/value.hpp"

namespace hadrel::shell {

// The command table: takes the call (true), or leaves a name no command has to the caller (false).
using CommandInvoker = std::function<bool(commands::Invocation&)>;

// Hands the call to the commands, which answer through `respond`, later, on a worker. A name no
// command has is not taken: its refusal is returned for the caller to answer at once, and
// `respond` never runs. The arguments are never logged: save_settings carries the access token.
std::optional<commands::Reply> call_command(const CommandInvoker& table, std::string name, json::Value args,
                                            std::function<void(commands::Reply)> respond);

}  // namespace hadrel::shell
