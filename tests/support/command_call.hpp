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

// "CODE: message" of a command's failure (the reply's {"code","message"}), for comparing.
inline std::string failure_of(const commands::Reply& reply) {
    EXPECT_EQ(reply.kind, commands::Reply::Kind::error) << reply.body;
    auto v = json::parse_value(reply.body);
    const std::string* code = v ? v->find("code")->as_string() : nullptr;
    const std::string* message = v ? v->find("message")->as_string() : nullptr;
    if (!code || !message) return "<not a failure> " + reply.body;
    return *code + ": " + *message;
}

// Compact JSON arguments from key and string value pairs.
inline std::string string_args(std::initializer_list<std::pair<std::string, std::string>> members) {
    json::Object object;
    for (const auto& [k, v] : members) object.emplace_back(k, json::Value(v));
    return json::write_compact(json::Value(std::move(object)));
}

}  // namespace hadrel::testing
