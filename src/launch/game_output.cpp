#include "launch/game_output.hpp"

#include <string>
#include <utility>

#include "app/log.hpp"
#include "host/output_reader.hpp"
#include "launch/log_line.hpp"
#include "util/output_lines.hpp"
#include "util/white_space.hpp"

namespace hadrel {

void forward_game_line(const AppHandle& app, std::string_view line) {
    if (trim_white_space(line).empty()) return;
    const ClassifiedLine classified = classify_log_line(line);
    emit_game_log(app, classified.level, classified.source, line);
    if (announces_world_ready(line)) emit_game_log(app, LogLevel::system, "game", kWorldReadyMessage);
}

void watch_game_output(AppHandle app, std::optional<host::PipeReader> stream, host::ProcessHandle game) {
    if (!stream) return;
    // The pipe end is closed when this returns, so a game still writing is not left blocked.
    host::OutputReader reader(std::move(*stream), std::move(game));
    stream.reset();
    read_lines(reader, [&app](std::string line) { forward_game_line(app, line); });
}

}  // namespace hadrel
