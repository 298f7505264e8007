// hadrel-host: the launcher's back end without a window. It reads one call per line on standard
// input and writes one JSON line per answer and per event on standard output:
//   in:  {"id":1,"cmd":"get_settings","args":{}}
//   out: {"id":1,"ok":<result>} | {"id":1,"error":<{"code","message"} or the refusal text>}
//        {"event":"game-log","payload":{...}}
// When standard input ends it waits for the calls still running (and the watchers of a game that
// has ended), then exits 0; a game that still runs is left running.

#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <mutex>
#include <string>
#include <vector>

#include <fmt/format.h>

#include "commands/dispatcher.hpp"
#include "commands/store_temporaries.hpp"
#include "app/app_handle.hpp"
#include "app/startup.hpp"
#include "app/state.hpp"
#include "base/task_runner.hpp"
#include "host/program_arguments.hpp"
#include "host/standard_streams.hpp"
#include "json/json.hpp"
#include "shell/program_options.hpp"

namespace {

using namespace hadrel;

class LineWriter {
public:
    void write(const std::string& line) {
        std::lock_guard lock(mutex_);
        std::fwrite(line.data(), 1, line.size(), stdout);
        std::fputc('\n', stdout);
        std::fflush(stdout);
    }

private:
    std::mutex mutex_;
};

class StdoutEvents : public EventSink {
public:
    explicit StdoutEvents(LineWriter& out) : out_(out) {}
    std::expected<void, std::string> send(std::string_view event, std::string payload_json) override {
        std::string line = "{\"event\":";
        json::append_quoted(line, event);
        line += ",\"payload\":";
        line += payload_json;
        line += '}';
        out_.write(line);
        return {};
    }

private:
    LineWriter& out_;
};

std::string reply_line(const std::string& id_json, const commands::Reply& reply) {
    std::string line = "{\"id\":" + id_json;
    switch (reply.kind) {
        case commands::Reply::Kind::ok: line += ",\"ok\":" + reply.body; break;
        case commands::Reply::Kind::error: line += ",\"error\":" + reply.body; break;
        case commands::Reply::Kind::refusal:
            line += ",\"error\":";
            json::append_quoted(line, reply.body);
            break;
    }
    return line + "}";
}

}  // namespace

int main(int argc, char** argv) {
    // UTF-8 on every system: option values are paths.
    std::vector<std::string> arguments = host::program_arguments(argc, argv);
    std::vector<char*> utf8_argv;
    for (std::string& argument : arguments) utf8_argv.push_back(argument.data());
    utf8_argv.push_back(nullptr);
    auto options = shell::parse_program_options(static_cast<int>(arguments.size()), utf8_argv.data());
    if (!options) {
        fmt::print(stderr, "error while running Hadrel Launcher: {}\n", options.error().message);
        return 101;
    }
    host::use_binary_stdout();
    LineWriter out;
    StdoutEvents events(out);
    AppHandle app(events);
    AppState state;
    state.endpoints = options->endpoints;
    state.http = program_http_client(options->stall_limit);
    load_settings_on_setup(app, state);
    commands::remove_stale_temporaries_on_setup(app);

    TaskRunnerLimits worker_limits;
    if (options->idle_worker_limit) worker_limits.idle_limit = *options->idle_worker_limit;
    TaskRunner runner(worker_limits);
    commands::Dispatcher dispatcher(app, state, runner);
    std::string line;
    while (std::getline(std::cin, line)) {
        if (line.find_first_not_of(" \t\r") == std::string::npos) continue;
        auto call = json::parse_value(line);
        const json::Value* id = call ? call->find("id") : nullptr;
        const json::Value* cmd = call ? call->find("cmd") : nullptr;
        const std::string id_json = id ? json::write_compact(*id) : "null";
        if (!call || !cmd || !cmd->as_string()) {
            out.write(reply_line(id_json, {commands::Reply::Kind::refusal,
                                           call ? "a call needs \"cmd\"" : call.error().display()}));
            continue;
        }
        const json::Value* args = call->find("args");
        commands::Invocation invocation{*cmd->as_string(), args ? *args : json::Value(json::Object{}),
                                        [&out, id_json](commands::Reply reply) { out.write(reply_line(id_json, reply)); }};
        if (!dispatcher.invoke_handler(invocation))
            out.write(reply_line(id_json, {commands::Reply::Kind::refusal, commands::unknown_command_text(*cmd->as_string())}));
    }
    runner.wait_idle();
    // Ends as the window does: a game that runs on is left running, without its watchers; those
    // of a game that has ended write its last lines first.
    state.game_watchers.wait_unless_a_game_runs();
    std::fflush(nullptr);
    std::_Exit(0);
}
