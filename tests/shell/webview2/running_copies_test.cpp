// Another copy of the launcher is named only while one runs.

#include <gtest/gtest.h>

#include <optional>

#include "shell/webview2/running_copies.hpp"

namespace hadrel::shell::webview2 {
namespace {

TEST(RunningCopies, AnotherCopyIsKnownOnlyWhileItRuns) {
    RunningCopies first;
    EXPECT_FALSE(first.another_runs());
    std::optional<RunningCopies> second(std::in_place);
    EXPECT_TRUE(first.another_runs());
    EXPECT_TRUE(second->another_runs());
    // Asking twice changes nothing: each copy still holds the mutex afterwards.
    EXPECT_TRUE(first.another_runs());
    second.reset();
    EXPECT_FALSE(first.another_runs());
    // The copy that asked last keeps the mutex for the next copy to find.
    RunningCopies third;
    EXPECT_TRUE(third.another_runs());
}

}  // namespace
}  // namespace hadrel::shell::webview2
