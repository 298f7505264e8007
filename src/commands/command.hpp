#pragma once
// What a command handler gets and gives. Handlers are plain functions registered by name in the
// command table (command_table.hpp); the dispatcher runs each call on a worker thread.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <variant>

#include <fmt/format.h>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "json/json.hpp"
#include "state/state.hpp"

namespace hadrel::commands {

// A call refused before the command ran (unreadable arguments): the shell's plain text.
struct Refusal {
    std::string text;
};

// The compact JSON of the result, or the command's failure, or a refusal.
using Failure = std::variant<LauncherError, Refusal>;
using Answer = std::expected<std::string, Failure>;

struct CommandContext {
    std::string_view name;
    const json::Value& args;
    AppHandle& app;
    AppState& state;
    // Where the call came in the order the shell handed calls over (from 1).
    std::uint64_t arrival = 0;
};

using Handler = Answer (*)(CommandContext&);

inline Answer null_answer() { return std::string("null"); }

template <class T>
Answer json_answer(const T& value) {
    return json::write_compact(value);
}

inline Answer fail(LauncherError e) { return std::unexpected(Failure(std::move(e))); }

// The value as JSON, or its failure.
template <class T>
Answer answer(const Expected<T>& result) {
    if (!result) return fail(result.error());
    return json_answer(*result);
}

// Reads the JSON argument `key` as T. A missing key refuses the call with "invalid args `key` for
// command `name`: command name missing required key key"; a value of the wrong type (null included,
// for a non-optional T) with the reader's failure text as the reason.
template <class T>
std::expected<T, Failure> arg(const CommandContext& ctx, std::string_view key) {
    const json::Value* v = ctx.args.find(key);
    if (!v || (v->is_null() && json::is_optional<T>::value)) {
        if constexpr (json::is_optional<T>::value) {
            return T{};
        } else {
            return std::unexpected(Failure(Refusal{fmt::format("invalid args `{}` for command `{}`: command {} missing required key {}",
                                                               key, ctx.name, ctx.name, key)}));
        }
    }
    auto r = json::read_argument<T>(*v);
    if (!r)
        return std::unexpected(
            Failure(Refusal{fmt::format("invalid args `{}` for command `{}`: {}", key, ctx.name, r.error().display())}));
    return std::move(*r);
}

}  // namespace hadrel::commands

// Ends the handler with the failure when a step fails, else yields the step's value.
#define HADREL_ARG(var, T, ctx, key)                                                      \
    auto var##_arg_ = ::hadrel::commands::arg<T>(ctx, key);                               \
    if (!var##_arg_) return std::unexpected(std::move(var##_arg_).error());               \
    T var = std::move(*var##_arg_)
