#pragma once
// Routes the page's calls to the commands. Recognising the name is all it does on the calling
// thread; the command reads its arguments and runs on a worker, and answers through the responder.

#include <functional>
#include <string>

#include "app/app_handle.hpp"
#include "base/task_runner.hpp"
#include "json/value.hpp"
#include "state/state.hpp"

namespace hadrel::commands {

struct Reply {
    enum class Kind { ok, error, refusal } kind;
    // ok: the result as compact JSON; error: the {"code","message"} object; refusal: plain text.
    std::string body;
};

struct Invocation {
    std::string name;
    json::Value args;  // an object; the page's arguments (empty when it sent none)
    std::function<void(Reply)> respond;
};

// The shell's text for a name that is not one of kCommandNames.
std::string unknown_command_text(std::string_view name);

class Dispatcher {
public:
    // The calls run where `runner` puts them: in the program, on the task runner's workers.
    Dispatcher(AppHandle& app, AppState& state, TaskSpawner& runner) : app_(app), state_(state), runner_(runner) {}

    // Takes the call and returns true when the name is listed in kCommandNames; otherwise returns false
    // without answering, and the shell refuses the call with unknown_command_text.
    bool invoke_handler(Invocation& invocation);

private:
    AppHandle& app_;
    AppState& state_;
    TaskSpawner& runner_;
};

}  // namespace hadrel::commands
