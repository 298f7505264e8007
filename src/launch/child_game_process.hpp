#pragma once
// The game as a started child process, and its start.

#include <memory>
#include <optional>

#include "app/game_process.hpp"
#include "base/error.hpp"
#include "host/process.hpp"

namespace hadrel {

class ChildGameProcess final : public GameProcess {
public:
    explicit ChildGameProcess(host::Child child) : child_(std::move(child)) {}

    void kill() override { (void)child_.kill(); }
    host::ProcessHandle handle() const override { return child_.handle(); }

private:
    host::Child child_;  // kills the game when dropped while it runs, if the command asked so
};

// A started game and its output pipes, taken out of the process before it is stored anywhere.
struct StartedGame {
    std::shared_ptr<GameProcess> process;
    std::optional<host::PipeReader> stdout_pipe;
    std::optional<host::PipeReader> stderr_pipe;
};

// Starts the command. "SPAWN_ERROR" "Не удалось запустить Java: {}" with the system's text
// only: the command line holds the access token and never goes into an error.
Expected<StartedGame> start_game_process(const host::ProcessSpec& command);

}  // namespace hadrel
