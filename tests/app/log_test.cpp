#include "app/log.hpp"

#include <gtest/gtest.h>

#include <regex>

#include "support/recording_sink.hpp"
#include "support/unwritable_standard_error.hpp"

namespace hadrel::testing {
namespace {

TEST(EmitGameLog, SendsOneCompactEntryWithMessageUnchanged) {
    RecordingSink sink;
    AppHandle app(sink);
    emit_game_log(app, LogLevel::warn, "auth", "a \"q\" \\ \t Ж \x1b[0m");
    emit_game_log(app, LogLevel::system, "", "");
    const auto events = sink.events();
    ASSERT_EQ(events.size(), 2u);
    EXPECT_EQ(events[0].name, "game-log");
    EXPECT_TRUE(std::regex_match(
        events[0].payload,
        std::regex(R"re(\{"timestamp":"\d\d:\d\d:\d\d","level":"WARN","source":"auth","message":"a \\"q\\" \\\\ \\t Ж \\u001b\[0m"\})re")))
        << events[0].payload;
    EXPECT_TRUE(events[1].payload.ends_with(R"("level":"SYSTEM","source":"","message":""})")) << events[1].payload;
}

TEST(EmitGameLog, FailedSendIsReportedOnStandardErrorOnly) {
    RecordingSink sink;
    sink.refuse();
    AppHandle app(sink);
    ::testing::internal::CaptureStderr();
    emit_game_log(app, LogLevel::info, "java", "lost");
    EXPECT_EQ(::testing::internal::GetCapturedStderr(), "failed to emit log event: window is gone\n");
}

// The window is gone and standard error takes nothing either (a full disk, a pipe nobody reads): the
// line is lost, and the caller (a command, the game's output reader) goes on.
TEST(EmitGameLog, FailedSendWithStandardErrorTakingNothingGoesNoFurther) {
    RecordingSink sink;
    sink.refuse();
    AppHandle app(sink);
    UnwritableStandardError unwritable;
    EXPECT_NO_THROW(emit_game_log(app, LogLevel::error, "game", "lost twice"));
}

}  // namespace
}  // namespace hadrel::testing
