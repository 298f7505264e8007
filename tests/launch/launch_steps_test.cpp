// The launch's step runner: the order, the progress each step starts in, the first failure, and
// the cancel flag looked at between two steps.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "launch/launch_steps.hpp"
#include "support/recording_sink.hpp"
#include "support/temp_dir.hpp"

namespace hadrel::testing {
namespace {

// Each step sends one event named after it, with the progress it finds.
Expected<void> record_step(LaunchContext& launch, std::string_view name) {
    (void)launch.app.emit(name, json::write_compact(launch.tracker.payload(0)));
    // Success is returned whatever emit reports, so only the recorded event shows that the step
    // ran.
    return {};
}
Expected<void> step_a(LaunchContext& launch) {
    return record_step(launch, "a");
}
Expected<void> step_b(LaunchContext& launch) {
    return record_step(launch, "b");
}
// The event is sent before the error is returned, so the run shows the failing step itself did run
// before the launch ended.
Expected<void> step_that_fails(LaunchContext& launch) {
    (void)record_step(launch, "fails");
    return std::unexpected(new_launcher_error(ErrorCode::network_error, "no route"));
}
// Raises the same stop flag the tracker's token watches and still returns success, so the cancel
// can only be seen by a later step that is a checkpoint.
Expected<void> step_that_cancels(LaunchContext& launch) {
    (void)record_step(launch, "cancels");
    launch.state.running_game->launch_stop().request_stop();
    return {};
}

// Builds the settings every StepsRun gets, so that constructing the launch context starts no real
// Java search.
Settings settings_without_java_search(const TempDir& dir) {
    // The search's only candidate does not exist: it ends at once, and nothing here waits for it.
    Settings settings;
    settings.javaAuto = false;
    // The file is never created inside the temporary folder, so the single candidate the search
    // has is missing.
    settings.javaPath = (dir.path() / "no-java").string();
    return settings;
}

// The fixture for one run. Members are initialised in declaration order, and later ones use
// earlier ones: settings reads dir, app wraps sink, tracker and client read state, and java_search
// reads settings. Moving a member above the one it uses would hand it an object that is not yet
// constructed.
struct StepsRun {
    TempDir dir;
    RecordingSink sink;
    AppHandle app{sink};
    AppState state;
    Settings settings = settings_without_java_search(dir);
    Instance instance;
    // The tracker's stop token comes from the running game's launch_stop, the same source
    // step_that_cancels and the "raised before" case request a stop on.
    ProgressTracker tracker{state.running_game->launch_stop().get_token()};
    GameStartedHook no_hook;
    LaunchContext launch{.app = app,
                         .state = state,
                         .settings = settings,
                         .instance = instance,
                         .tracker = tracker,
                         .game_started = no_hook,
                         .java_search = JavaSearchTask(settings),
                         .client = state.http};

    std::expected<void, LaunchStepFailure> run(std::span<const LaunchStep> steps) {
        return run_launch_steps(launch, steps);
    }
    // Because each test step emits exactly one event named after itself, the event names in emit
    // order are the list of steps that ran.
    std::vector<std::string> ran() const {
        std::vector<std::string> names;
        for (const auto& event : sink.events()) names.push_back(event.name);
        return names;
    }
};

TEST(LaunchSteps, RunInOrderEachInTheProgressItNames) {
    StepsRun r;
    const LaunchStep steps[] = {
        {"a", step_a},
        {"b", step_b, StepProgress{ProgressPhase::manifest, 1, "1.21.1.json"}},
        {"a", step_a, StepProgress::at(StartStep::finding_java)},
        {"b", step_b},  // keeps the phase it finds
    };
    EXPECT_TRUE(r.run(steps));
    EXPECT_EQ(r.ran(), (std::vector<std::string>{"a", "b", "a", "b"}));
    const auto events = r.sink.events();
    ASSERT_EQ(events.size(), 4u);
    // The first step names no progress, so it sees the tracker's starting payload: phase "prepare"
    // with every count zero.
    EXPECT_EQ(events[0].payload, R"({"phase":"prepare","file":"","percent":0.0,"speedBps":0,"loaded":0,"total":0})");
    // An explicit StepProgress sets the phase, the file and a total of 1, with nothing loaded yet
    // and so 0 percent.
    EXPECT_EQ(events[1].payload,
              R"({"phase":"manifest","file":"1.21.1.json","percent":0.0,"speedBps":0,"loaded":0,"total":1})");
    // StepProgress::at(finding_java) puts the tracker at 92 loaded of 100, giving 92.0 percent in
    // phase "start" with file "java".
    EXPECT_EQ(events[2].payload,
              R"({"phase":"start","file":"java","percent":92.0,"speedBps":0,"loaded":92,"total":100})");
    // A step with no progress of its own leaves the tracker where the previous step put it, so its
    // payload repeats the one before.
    EXPECT_EQ(events[3].payload, events[2].payload);
}

TEST(LaunchSteps, TheFirstFailureEndsTheLaunchWithItsError) {
    StepsRun r;
    const LaunchStep steps[] = {{"a", step_a}, {"fails", step_that_fails}, {"b", step_b}};
    const auto ran = r.run(steps);
    ASSERT_FALSE(ran);
    EXPECT_EQ(ran.error().error, new_launcher_error(ErrorCode::network_error, "no route"));
    // The failure carries the name given in the LaunchStep entry, not the function's, together
    // with the step's own error unchanged.
    EXPECT_EQ(ran.error().step, "fails");
    // "b" is missing, so no step after the first failure is run.
    EXPECT_EQ(r.ran(), (std::vector<std::string>{"a", "fails"}));
}

// The flag is looked at before a cancel point only, and nothing of that step runs, its progress
// included; a step that is no cancel point runs on.
TEST(LaunchSteps, ARaisedCancelFlagEndsTheLaunchBeforeTheNextStep) {
    // Every case puts this progress on the checkpoint step, so a tracker still in "prepare"
    // afterwards proves that step's progress was never applied.
    const StepProgress kJavaProgress = StepProgress::at(StartStep::finding_java);
    constexpr CancelPoint kCheckpoint = CancelPoint::checkpoint;
    struct Case {
        const char* what;
        bool raised_before;
        std::vector<LaunchStep> steps;
        std::vector<std::string> ran;
    };
    // The third case shows that step "a", which is no checkpoint, still runs after the flag is
    // raised, and the cancel only lands at "b".
    const Case cases[] = {
        {"raised by a step",
         false,
         {{"a", step_a}, {"cancels", step_that_cancels}, {"b", step_b, kJavaProgress, kCheckpoint}},
         {"a", "cancels"}},
        {"raised before the launch",
         true,
         {{"a", step_a}, {"b", step_b, kJavaProgress, kCheckpoint}},
         {"a"}},
        {"raised by a step, then a step that does not check it",
         false,
         {{"cancels", step_that_cancels}, {"a", step_a}, {"b", step_b, kJavaProgress, kCheckpoint}},
         {"cancels", "a"}},
    };
    for (const Case& c : cases) {
        StepsRun r;
        // The stop is requested before run, so the first checkpoint sees the flag at once.
        if (c.raised_before) r.state.running_game->launch_stop().request_stop();
        const auto ran = r.run(c.steps);
        ASSERT_FALSE(ran) << c.what;
        EXPECT_EQ(ran.error().error, launch_cancelled_error()) << c.what;
        // The error is reported against the checkpoint step that found the flag, not the step that
        // raised it.
        EXPECT_EQ(ran.error().step, "b") << c.what;  // the checkpoint's step
        EXPECT_EQ(r.ran(), c.ran) << c.what;
        // The tracker is read after the run: payload(0) still shows "prepare", so "b"'s progress
        // was not applied.
        EXPECT_EQ(r.tracker.payload(0).phase, "prepare") << c.what;
    }
}

}  // namespace
}  // namespace hadrel::testing
