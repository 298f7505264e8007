// The one reader of the records an instance folder may lack: only a missing name is absent.

#include "instances/optional_file.hpp"

#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <optional>
#include <string>

#include "host/file_io.hpp"
#include "support/temp_dir.hpp"
#include "support/this_system.hpp"

namespace hadrel::testing {
namespace {

namespace fs = std::filesystem;

// "absent", the text read, or the failure's code name.
std::string outcome(const Expected<std::optional<std::string>>& read) {
    // The checks run in this order, so an empty file gives "" rather than "absent": a failure
    // gives its code name, an empty optional means absent, and anything else is the text read.
    if (!read) return std::string(error_code_name(read.error().code));
    if (!*read) return "absent";
    return **read;
}

struct OptionalFileCase {
    const char* what;
    // make builds whatever should stand at the path before the read; for the missing case it
    // builds nothing.
    std::function<void(const fs::path&)> make;
    const char* expected;
};

TEST(OptionalFile, OnlyAMissingNameIsAbsent) {
    // Only a name with nothing at it is absent. A folder at that name, or content that is not
    // UTF-8, fails with IO_ERROR instead.
    const OptionalFileCase cases[] = {
        {"missing", [](const fs::path&) {}, "absent"},
        {"regular", [](const fs::path& file) { ASSERT_TRUE(host::write_file(file, "{\"id\":\"x\"}")); },
         "{\"id\":\"x\"}"},
        {"empty", [](const fs::path& file) { ASSERT_TRUE(host::write_file(file, "")); }, ""},
        {"folder in the way", [](const fs::path& file) { ASSERT_TRUE(host::create_dirs(file / "inside")); },
         "IO_ERROR"},
        {"not UTF-8", [](const fs::path& file) { ASSERT_TRUE(host::write_file(file, "{\"id\":\"\xff\"}")); },
         "IO_ERROR"},
    };
    for (const auto& c : cases) {
        // Each case gets its own TempDir, so what one case builds cannot affect the next.
        TempDir dir;
        const fs::path file = dir / "modloader.json";
        c.make(file);
        EXPECT_EQ(outcome(read_optional_file(file)), c.expected) << c.what;
    }
}

TEST(OptionalFile, ALinkIsReadThroughAndOneToNothingIsAnError) {
    if (on_windows()) GTEST_SKIP() << kPlantsALink;
    TempDir dir;
    ASSERT_TRUE(host::write_file(dir / "target.json", "{}"));
    fs::create_symlink(dir / "target.json", dir / "linked.json");
    fs::create_symlink(dir / "nowhere.json", dir / "broken.json");
    EXPECT_EQ(outcome(read_optional_file(dir / "linked.json")), "{}");
    // A link to nothing is an error, not absent: the name exists even though its target does not.
    EXPECT_EQ(outcome(read_optional_file(dir / "broken.json")), "IO_ERROR");
}

}  // namespace
}  // namespace hadrel::testing
