// Game output forwarded as "game-log" lines, read from a real pipe.

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "app/app_handle.hpp"
#include "host/output_reader.hpp"
#include "launch/game_output.hpp"
#include "support/recording_sink.hpp"
#include "support/test_child.hpp"
#include "support/test_pipe.hpp"

namespace hadrel::testing {
namespace {

// The events' payloads without their time stamps.
std::vector<std::string> logged(const RecordingSink& sink) {
    std::vector<std::string> out;
    for (const auto& event : sink.events()) {
        EXPECT_EQ(event.name, "game-log");
        out.push_back(event.payload.substr(event.payload.find("\"level\"")));
    }
    return out;
}

// A game that runs until the test ends: the stream ends by its own end.
const host::Child& running_game() {
    static const host::Child game = [] {
        host::ProcessSpec spec = test_child({"sleep"});
        spec.kill_on_drop = true;
        return std::move(host::Child::start(spec).value());
    }();
    return game;
}

std::vector<std::string> watch(const std::string& bytes) {
    RecordingSink sink;
    TestPipe pipe;
    std::thread writer([w = std::move(*pipe.writer), &bytes]() mutable { EXPECT_TRUE(w.write_all(bytes)); });
    pipe.writer.reset();
    watch_game_output(AppHandle(sink), std::move(pipe.reader), running_game().handle());
    writer.join();
    return logged(sink);
}

TEST(WatchGameOutput, ForwardsEveryNonBlankLine) {
    const std::string output =
        "[main/WARN] odd\r\n"
        "\n"
        " \t \r\n"
        "\u3000\n"
        "  padded line  \n"
        "[12:00:01] [Server thread/INFO]: Preparing level \"world\"\n"
        "Done (2.5s)!\n"
        "\xc7\xe0\xe3\xf0\xf3\xe7\xea\xe0 Exception\n"
        "after the bad line\n"
        "last without LF";
    EXPECT_EQ(
        watch(output),
        (std::vector<std::string>{
            R"("level":"WARN","source":"main","message":"[main/WARN] odd"})",
            R"("level":"INFO","source":"minecraft","message":"  padded line  "})",
            R"("level":"INFO","source":"minecraft","message":"[12:00:01] [Server thread/INFO]: Preparing level \"world\""})",
            R"("level":"SYSTEM","source":"game","message":"Мир загружен, игра готова"})",
            R"("level":"INFO","source":"minecraft","message":"Done (2.5s)!"})",
            R"("level":"SYSTEM","source":"game","message":"Мир загружен, игра готова"})",
            "\"level\":\"ERROR\",\"source\":\"minecraft\",\"message\":\"\uFFFD\uFFFD\uFFFD\uFFFD"
            "\uFFFD\uFFFD\uFFFD\uFFFD Exception\"}",
            R"("level":"INFO","source":"minecraft","message":"after the bad line"})",
            R"("level":"INFO","source":"minecraft","message":"last without LF"})",
        }));
}

// Bytes of a game that has ended may still be on their way to the pipe (Wine's pipes, a loaded
// machine): with no process of the game's left, the reader waits for them and the end of the
// stream however long the pipe stays quiet.
TEST(WatchGameOutput, AfterTheGameEndsLateBytesAreStillRead) {
    host::ProcessSpec spec = test_child({"exit", "3"});
    spec.own_group = true;
    auto ended = host::Child::start(spec);
    ASSERT_TRUE(ended);
    ASSERT_EQ(ended->wait()->code, 3);

    RecordingSink sink;
    TestPipe pipe;
    std::thread writer([w = std::move(*pipe.writer)]() mutable {
        std::this_thread::sleep_for(3 * host::kExitDrainQuiet);
        EXPECT_TRUE(w.write_all("[main/INFO] first\n"));
        std::this_thread::sleep_for(3 * host::kExitDrainQuiet);
        EXPECT_TRUE(w.write_all("last"));
    });
    pipe.writer.reset();
    watch_game_output(AppHandle(sink), std::move(pipe.reader), ended->handle());
    writer.join();
    EXPECT_EQ(logged(sink), (std::vector<std::string>{
                                R"("level":"INFO","source":"main","message":"[main/INFO] first"})",
                                R"("level":"INFO","source":"minecraft","message":"last"})",
                            }));
}

TEST(WatchGameOutput, NoStreamEndsAtOnce) {
    RecordingSink sink;
    watch_game_output(AppHandle(sink), std::nullopt, running_game().handle());
    EXPECT_TRUE(sink.events().empty());
}

}  // namespace
}  // namespace hadrel::testing
