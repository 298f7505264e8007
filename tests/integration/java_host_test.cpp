// detect_java and download_java end to end: JSON lines into the real test host, with the JDK
// service on loopback, JSON lines out.

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "host/file_io.hpp"
#include "host/process.hpp"
#include "json/json.hpp"
#include "launcher/jdk_fixture.hpp"
#include "support/user_folders.hpp"

namespace hadrel::testing {
namespace {

struct Output {
    int exit_code = -1;
    std::map<std::string, json::Value> replies;               // by the call's id
    std::vector<std::pair<std::string, json::Value>> events;  // name and payload, in order
};

// Runs the host with the calls on its input and the service addresses from `endpoints_file`.
Output run_host_with(const std::filesystem::path& endpoints_file, const std::string& calls) {
    host::ProcessSpec spec;
    spec.program = HADREL_HOST_PATH;
    spec.args = {"--endpoints", endpoints_file.string()};
    spec.stdin_mode = host::StdioMode::pipe;
    spec.stdout_mode = host::StdioMode::pipe;
    spec.kill_on_drop = true;
    auto child = host::Child::start(spec);
    EXPECT_TRUE(child.has_value());
    Output out;
    if (!child) return out;
    EXPECT_TRUE(child->take_stdin()->write_all(calls));  // the pipe closes here: the host ends after the calls
    const std::string text = child->take_stdout()->read_to_end().value_or("");
    out.exit_code = child->wait().value_or(host::ExitStatus{-1}).code;
    std::size_t start = 0;
    for (std::size_t end; (end = text.find('\n', start)) != std::string::npos; start = end + 1) {
        auto line = json::parse_value(std::string_view(text).substr(start, end - start));
        EXPECT_TRUE(line) << text.substr(start, end - start);
        if (!line) continue;
        if (const json::Value* id = line->find("id"))
            out.replies[json::write_compact(*id)] = *line;
        else
            out.events.emplace_back(*line->find("event")->as_string(), *line->find("payload"));
    }
    return out;
}

TEST(JavaHost, DetectAndDownloadJava) {
    clear_proxy_environment();
    UserFolders folders;
    FakeServer server;
    serve_jdk(server, stand_in_jdk_archive());
    const auto endpoints = folders.root() / "endpoints.json";
    ASSERT_TRUE(host::write_file(endpoints, R"({"jdk":")" + server.base_url() + R"("})"));

    const Output out = run_host_with(endpoints,
                                     "{\"id\":1,\"cmd\":\"detect_java\"}\n"
                                     "{\"id\":2,\"cmd\":\"download_java\",\"args\":{}}\n");
    EXPECT_EQ(out.exit_code, 0);
    ASSERT_EQ(out.replies.size(), 2u);

    const json::Value* detected = out.replies.at("1").find("ok");
    ASSERT_TRUE(detected) << json::write_compact(out.replies.at("1"));
    const auto* major = std::get_if<std::uint64_t>(&detected->find("major")->data);
    ASSERT_TRUE(major);
    EXPECT_GE(*major, 17u);

    const std::string java = (folders.app_data() / "java" / kStandInTop / "bin" / "java").string();
    const std::string info =
        R"({"path":")" + java + R"(","version":"openjdk version \"21.0.5\" 2024-10-15 LTS","major":21})";
    EXPECT_EQ(json::write_compact(out.replies.at("2")), R"({"id":2,"ok":)" + info + "}");

    std::vector<std::string> installed;
    std::vector<std::string> lines;
    for (const auto& [name, payload] : out.events) {
        if (name == "java-installed") installed.push_back(json::write_compact(payload));
        if (name == "game-log") lines.push_back(*payload.find("message")->as_string());
    }
    EXPECT_EQ(installed,
              (std::vector<std::string>{R"({"executable":")" + java +
                                        R"(","version":"openjdk version \"21.0.5\" 2024-10-15 LTS","major":21})"}));
    ASSERT_EQ(lines.size(), 3u);
    EXPECT_EQ(lines.front(), "Java 21+ не найдена — скачиваем Temurin 21…");
    EXPECT_EQ(lines.back(), "Java установлена: openjdk version \"21.0.5\" 2024-10-15 LTS → " + java);
}

}  // namespace
}  // namespace hadrel::testing
