#include "launch/child_game_process.hpp"

#include <fmt/format.h>

namespace hadrel {

Expected<StartedGame> start_game_process(const host::ProcessSpec& command) {
    auto child = host::Child::start(command);
    if (!child)
        return std::unexpected(new_launcher_error(
            ErrorCode::spawn_error, fmt::format("Не удалось запустить Java: {}", io_error_text(child.error()))));
    StartedGame started;
    started.stdout_pipe = child->take_stdout();
    started.stderr_pipe = child->take_stderr();
    started.process = std::make_shared<ChildGameProcess>(std::move(*child));
    return started;
}

}  // namespace hadrel
