// The Play button's road through the real test host: JSON lines in, the services on loopback
// (named in an --endpoints file), the stand-in game on the machine's JVM, JSON lines out. The
// host's input stays open while the game runs, as a window stays open.

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "host/file_io.hpp"
#include "host/process.hpp"
#include "json/json.hpp"
#include "launcher/launch_services.hpp"

namespace hadrel::testing {
namespace {

using namespace std::chrono_literals;

// One running hadrel-host with the lines it has written so far.
class HostSession {
public:
    explicit HostSession(const std::filesystem::path& endpoints_file) {
        host::ProcessSpec spec;
        spec.program = HADREL_HOST_PATH;
        spec.args = {"--endpoints", endpoints_file.string()};
        spec.stdin_mode = host::StdioMode::pipe;
        spec.stdout_mode = host::StdioMode::pipe;
        spec.kill_on_drop = true;
        auto started = host::Child::start(spec);
        EXPECT_TRUE(started.has_value());
        if (!started) return;
        child_.emplace(std::move(*started));
        in_ = child_->take_stdin();
        out_ = child_->take_stdout();
    }

    void send(const std::string& call) {
        ASSERT_TRUE(in_);
        ASSERT_TRUE(in_->write_all(call + "\n"));
    }

    // The first line (counting from the start) that matches, waiting for more output as needed;
    // none when the host ended or the time ran out first.
    std::optional<json::Value> wait_for(const std::function<bool(const json::Value&)>& match,
                                        std::size_t occurrence = 1) {
        const auto deadline = std::chrono::steady_clock::now() + 90s;
        for (std::size_t next = 0;;) {
            for (; next < lines_.size(); ++next)
                if (match(lines_[next]) && --occurrence == 0) return lines_[next];
            if (ended_ || std::chrono::steady_clock::now() > deadline) return std::nullopt;
            read_more();
        }
    }
    std::optional<json::Value> reply(int id) {
        return wait_for([id](const json::Value& line) {
            const json::Value* got = line.find("id");
            return got && json::write_compact(*got) == std::to_string(id);
        });
    }
    std::optional<json::Value> log_line(std::string_view start, std::size_t occurrence = 1) {
        return wait_for([start](const json::Value& line) { return message_of(line).starts_with(start); }, occurrence);
    }

    // Closes the host's input and reads to its end; its exit code.
    int finish() {
        in_.reset();
        while (!ended_) read_more();
        return child_->wait().value_or(host::ExitStatus{-1}).code;
    }

    static std::string event_name(const json::Value& line) {
        const json::Value* name = line.find("event");
        return name && name->as_string() ? *name->as_string() : "";
    }
    static std::string message_of(const json::Value& line) {
        if (event_name(line) != "game-log") return "";
        return *line.find("payload")->find("message")->as_string();
    }
    const std::vector<json::Value>& lines() const { return lines_; }

private:
    void read_more() {
        if (!out_) {
            ended_ = true;
            return;
        }
        if (!out_->wait_readable(100ms).value_or(true)) return;
        char buffer[8192];
        const auto n = out_->read(buffer);
        if (!n || *n == 0) {
            ended_ = true;
            return;
        }
        pending_.append(buffer, *n);
        for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
            auto line = json::parse_value(std::string_view(pending_).substr(0, end));
            EXPECT_TRUE(line) << pending_.substr(0, end);
            if (line) lines_.push_back(std::move(*line));
        }
    }

    std::optional<host::Child> child_;
    std::optional<host::PipeWriter> in_;
    std::optional<host::PipeReader> out_;
    std::string pending_;
    std::vector<json::Value> lines_;
    bool ended_ = false;
};

std::string launch_call(int id) {
    return fmt::format(R"({{"id":{},"cmd":"launch_game","args":{{"instanceId":"{}"}}}})", id, kInstanceId);
}

// Processes whose command line names the folder (the stand-in game started for this test).
std::size_t processes_naming(const std::string& text) {
    std::size_t found = 0;
    for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
        const std::string name = entry.path().filename().string();
        if (name.find_first_not_of("0123456789") != std::string::npos) continue;
        const std::string cmdline = host::read_file(entry.path() / "cmdline").value_or("");
        if (cmdline.find("StandInGame") != std::string::npos && cmdline.find(text) != std::string::npos) ++found;
    }
    return found;
}

TEST(LaunchHost, PlayRefuseCancelAndCloseThroughTheHost) {
    LaunchServices s;  // the services, the stand-in jars and the account; its own state stays unused
    const auto endpoints = s.folders.root() / "endpoints.json";
    ASSERT_TRUE(host::write_file(endpoints, fmt::format(R"({{"gameMeta":"{}","gameAssets":"{}"}})",
                                                        s.server.base_url(), s.server.url("/assets"))));
    HostSession host(endpoints);
    host.send(R"({"id":1,"cmd":"save_settings","args":{"settings":{"memoryMb":256,"javaPath":"/usr/bin/java",)"
              R"("javaAuto":false,"windowWidth":1280,"windowHeight":720,"jvmArgs":"-XX:+UseSerialGC","accessToken":""}}})");
    ASSERT_EQ(json::write_compact(host.reply(1).value_or(json::Value())), R"({"id":1,"ok":null})");

    // Play: everything is fetched, the game starts and ends by itself.
    host.send(launch_call(2));
    ASSERT_EQ(json::write_compact(host.reply(2).value_or(json::Value())), R"({"id":2,"ok":null})");
    ASSERT_TRUE(host.log_line("Игра завершилась, код: 3"));
    EXPECT_EQ(host::read_file(s.game_dir() / "versions/1.21.1/1.21.1.jar").value_or(""), s.jars.client);
    const auto args = recorded_command_line(s.instance_dir());
    ASSERT_GE(args.size(), 3u);
    EXPECT_EQ(args[0], "/usr/bin/java");
    EXPECT_EQ(args[1], "-Xmx256M");
    EXPECT_NE(std::ranges::find(args, "StandInGame"), args.end());

    std::vector<std::string> progress;
    for (const auto& line : host.lines())
        if (HostSession::event_name(line) == "launch-progress") progress.push_back(json::write_compact(*line.find("payload")));
    ASSERT_FALSE(progress.empty());
    EXPECT_EQ(progress.front(),
              R"({"phase":"prepare","file":"Hadrel Survival","percent":0.0,"speedBps":0,"loaded":0,"total":100})");
    EXPECT_EQ(progress.back(), R"({"phase":"start","file":"java","percent":98.0,"speedBps":0,"loaded":98,"total":100})");
    const auto game_line = host.log_line("[main/ERROR]: stand-in error");
    ASSERT_TRUE(game_line);
    EXPECT_EQ(json::write_compact(*game_line->find("payload")->find("level")), R"("ERROR")");
    EXPECT_TRUE(host.log_line("Minecraft запущен. Удачной игры!"));

    // A game that keeps running: a second Play is refused, cancel stops it.
    ASSERT_TRUE(host::write_file(s.instance_dir() / "stand-in-exit", "wait"));
    host.send(launch_call(3));
    ASSERT_EQ(json::write_compact(host.reply(3).value_or(json::Value())), R"({"id":3,"ok":null})");
    ASSERT_TRUE(host.log_line("[main/ERROR]: stand-in error", 2));
    host.send(launch_call(4));
    EXPECT_EQ(json::write_compact(host.reply(4).value_or(json::Value())),
              R"({"id":4,"error":{"code":"ALREADY_RUNNING","message":"Игра уже запущена"}})");
    host.send(R"({"id":5,"cmd":"cancel_launch","args":{}})");
    EXPECT_EQ(json::write_compact(host.reply(5).value_or(json::Value())), R"({"id":5,"ok":null})");
    EXPECT_TRUE(host.log_line("Игра завершилась, код: 1"));
    EXPECT_TRUE(host.log_line("Запуск отменён пользователем"));

    // Closing the host while the game runs leaves no game behind.
    host.send(launch_call(6));
    ASSERT_EQ(json::write_compact(host.reply(6).value_or(json::Value())), R"({"id":6,"ok":null})");
    ASSERT_TRUE(host.log_line("[main/ERROR]: stand-in error", 3));
    EXPECT_EQ(processes_naming(s.instance_dir().string()), 1u);
    EXPECT_EQ(host.finish(), 0);
    EXPECT_EQ(processes_naming(s.instance_dir().string()), 0u);
}

}  // namespace
}  // namespace hadrel::testing
