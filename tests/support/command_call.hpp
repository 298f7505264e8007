#pragma once
// Runs one command through the dispatcher, as the page's bridge does, and waits for its reply.

#include <future>
#include <initializer_list>
#include <utility>
#include <string>

#include <gtest/gtest.h>

#include "app/app_handle.hpp"
#include "base/task_runner.hpp"
#include "commands/dispatcher.hpp"
#include "json/json.hpp"
#include "state/state.hpp"

namespace hadrel::testing {

inline commands::Reply call_command(AppHandle& app, AppState& state, const std::string& name,
                                    const std::string& args_json = "{}") {
    TaskRunner runner;
    commands::Dispatcher dispatcher(app, state, runner);
    std::promise<commands::Reply> reply;
    auto args = json::parse_value(args_json);
    EXPECT_TRUE(args.has_value()) << args_json;
    commands::Invocation inv{name, args ? *args : json::Value(json::Object{}),
                             [&reply](commands::Reply r) { reply.set_value(std::move(r)); }};
    EXPECT_TRUE(dispatcher.invoke_handler(inv)) << name;
    return reply.get_future().get();
}

// The reply's body when it succeeded; the failure (for the test's message) otherwise.
inline std::string ok_body(const commands::Reply& reply) {
    EXPECT_EQ(reply.kind, commands::Reply::Kind::ok) << reply.body;
    return reply.body;
}

// "CODE: message" of a command's failure (the reply's {"code","message"}), for comparing. A reply
// that is no such failure fails the test and reads as what it was ("the call succeeded: null"),
// which no failure a test expects can equal, so the test's own message follows.
inline std::string failure_of(const commands::Reply& reply) {
    if (reply.kind != commands::Reply::Kind::error) {
        const std::string what = std::string(reply.kind == commands::Reply::Kind::ok ? "the call succeeded: "
                                                                                     : "the call was refused: ") +
                                 reply.body;
        ADD_FAILURE() << what;
        return what;
    }
    const auto v = json::parse_value(reply.body);
    const json::Value* code = v ? v->find("code") : nullptr;
    const json::Value* message = v ? v->find("message") : nullptr;
    if (!code || !message || !code->as_string() || !message->as_string()) {
        ADD_FAILURE() << "a failure without its code and message: " << reply.body;
        return "<not a failure> " + reply.body;
    }
    return *code->as_string() + ": " + *message->as_string();
}

// Compact JSON arguments from key and string value pairs.
inline std::string string_args(std::initializer_list<std::pair<std::string, std::string>> members) {
    json::Object object;
    for (const auto& [k, v] : members) object.emplace_back(k, json::Value(v));
    return json::write_compact(json::Value(std::move(object)));
}

}  // namespace hadrel::testing
