#include "launch/game_output.hpp"

#include <string>
#include <utility>

#include "core/log.hpp"
#include "launch/log_line.hpp"
#include "launch/output_lines.hpp"
#include "util/white_space.hpp"

namespace hadrel {

void forward_game_line(const AppHandle& app, std::string_view line) {
    if (trim_white_space(line).empty()) return;
    const ClassifiedLine classified = classify_log_line(line);
    emit_game_log(app, classified.level, classified.source, line);
    if (announces_world_ready(line)) emit_game_log(app, LogLevel::system, "game", kWorldReadyMessage);
}

namespace {

// How often a reader with nothing to read looks whether the game has ended.
constexpr std::chrono::milliseconds kExitPoll{100};

// The game's output pipe, which ends at its end of stream or once the game has ended and the
// pipe has drained.
class GameOutputSource {
public:
    GameOutputSource(host::PipeReader& pipe, host::ProcessHandle game) : pipe_(pipe), game_(std::move(game)) {}

    std::expected<std::size_t, std::error_code> read(std::span<char> buffer) {
        using Clock = std::chrono::steady_clock;
        for (;;) {
            const auto wait = ended_at_ ? kExitDrainQuiet : kExitPoll;
            auto readable = pipe_.wait_readable(wait);
            if (!readable) return std::unexpected(readable.error());
            if (ended_at_ && Clock::now() - *ended_at_ >= kExitDrainLimit) return 0;
            if (*readable) return pipe_.read(buffer);
            if (ended_at_) return 0;  // quiet for the whole drain wait
            if (auto status = game_.wait_for(std::chrono::milliseconds(0)); !status || *status)
                ended_at_ = Clock::now();
        }
    }

private:
    host::PipeReader& pipe_;
    host::ProcessHandle game_;
    std::optional<std::chrono::steady_clock::time_point> ended_at_;
};

}  // namespace

void watch_game_output(AppHandle app, std::optional<host::PipeReader> stream, host::ProcessHandle game) {
    if (!stream) return;
    // The pipe end is closed when this returns, so a game still writing is not left blocked.
    host::PipeReader reader = std::move(*stream);
    stream.reset();
    GameOutputSource source(reader, std::move(game));
    read_lines(source, [&app](std::string line) { forward_game_line(app, line); });
}

}  // namespace hadrel
