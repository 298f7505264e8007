#include "launch/game_output.hpp"

#include <string>
#include <utility>

#include "app/log.hpp"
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

namespace {

// How often a reader with nothing to read looks whether the game has ended.
constexpr std::chrono::milliseconds kExitPoll{100};

// The game's output pipe, which ends at its end of stream. After the game's end the bytes it
// wrote may still be on their way (a loaded machine, Wine's pipes), so a short quiet ends the
// reading only while a process the game left behind runs and may hold the pipe; with none left,
// the end of the stream comes once the system has closed the pipe's last writing end.
class GameOutputSource {
public:
    GameOutputSource(host::PipeReader& pipe, host::ProcessHandle game) : pipe_(pipe), game_(std::move(game)) {}

    std::expected<std::size_t, std::error_code> read(std::span<char> buffer) {
        using Clock = std::chrono::steady_clock;
        for (;;) {
            const auto wait = ended_at_ ? kExitDrainQuiet : kExitPoll;
            auto readable = pipe_.wait_readable(wait);
            if (!readable) return std::unexpected(readable.error());
            if (*readable) {
                // A leftover that writes on for ever is cut off too.
                if (ended_at_ && Clock::now() - *ended_at_ >= kExitDrainLimit && leftover_runs()) return 0;
                quiet_since_.reset();
                return pipe_.read(buffer);
            }
            if (ended_at_) {
                if (leftover_runs()) return 0;  // quiet for the whole wait, and held open
                if (!quiet_since_) quiet_since_ = Clock::now();
                if (Clock::now() - *quiet_since_ >= kExitDrainUnseenQuiet) return 0;
                continue;
            }
            if (auto status = game_.wait_for(std::chrono::milliseconds(0)); !status || *status)
                ended_at_ = Clock::now();
        }
    }

private:
    // After the game's end: whether a process it started still runs. When that cannot be told,
    // one is taken to run, so that the reader never waits for ever.
    bool leftover_runs() const { return game_.group_runs().value_or(true); }

    host::PipeReader& pipe_;
    host::ProcessHandle game_;
    std::optional<std::chrono::steady_clock::time_point> ended_at_;
    // Since when the pipe of an ended game has been quiet with no leftover in sight.
    std::optional<std::chrono::steady_clock::time_point> quiet_since_;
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
