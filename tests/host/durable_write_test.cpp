// Writes reported as done survive a power cut: the file's content is synced before its move, and
// the folder after it (on Windows the move writes through). A recording observer sees the steps as
// the host layer takes them, and on Linux the system call log the calls it really makes. And the
// temporaries that killed writes leave are removed, only they.

#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "host/file_io.hpp"
#include "host/stale_temporaries.hpp"
#include "host/unique_file.hpp"
#include "support/system_calls.hpp"
#include "support/temp_dir.hpp"
#include "support/this_system.hpp"

namespace hadrel::host {
namespace {

namespace fs = std::filesystem;

class RecordingObserver final : public SyncObserver {
public:
    void file_synced(const fs::path& file) override { steps.push_back("file " + file.filename().string()); }
    void moved(const fs::path& from, const fs::path& to) override {
        steps.push_back("move " + from.filename().string() + " " + to.filename().string());
    }
    void folder_synced(const fs::path& folder) override { steps.push_back("folder " + folder.string()); }
    std::vector<std::string> steps;
};

std::set<std::string> names_in(const fs::path& folder) {
    std::set<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder)) names.insert(entry.path().filename().string());
    return names;
}

TEST(DurableWrite, TheFileIsSyncedBeforeItsMoveAndTheFolderAfter) {
    testing::TempDir dir;
    const fs::path target = dir / "settings.json";
    ASSERT_TRUE(write_file(target, "old"));
    RecordingObserver seen;
    std::optional<testing::SystemCallLog> calls(std::in_place);
    ASSERT_TRUE(write_file_atomic(target, "new", &seen));
    EXPECT_EQ(read_file(target).value_or(""), "new");
    ASSERT_EQ(seen.steps.size(), 3u) << ::testing::PrintToString(seen.steps);
    const std::string temp = seen.steps[0].substr(std::string("file ").size());
    EXPECT_TRUE(is_unique_name_of(temp, target, ".tmp")) << temp;
    EXPECT_EQ(seen.steps, (std::vector<std::string>{"file " + temp, "move " + temp + " settings.json",
                                                    "folder " + dir.path().string()}));
    if (testing::system_calls_seen()) {
        EXPECT_EQ(calls->calls_under(dir.path()),
                  (std::vector<std::string>{"fsync " + temp, "rename " + temp + " settings.json", "fsync ."}));
    }
    EXPECT_EQ(names_in(dir.path()), std::set<std::string>{"settings.json"});

    // A move on its own (a damaged copy kept, an installer put in place, a JDK folder).
    RecordingObserver moved;
    calls.emplace();
    ASSERT_TRUE(create_dirs(dir / "jdk-21"));
    ASSERT_TRUE(move_durably(dir / "jdk-21", dir / "java", &moved));
    ASSERT_TRUE(move_durably(target, dir / "java" / "settings.json.damaged", &moved));
    EXPECT_EQ(moved.steps, (std::vector<std::string>{"move jdk-21 java", "folder " + dir.path().string(),
                                                     "move settings.json settings.json.damaged",
                                                     "folder " + (dir / "java").string()}));
    if (testing::system_calls_seen()) {
        EXPECT_EQ(calls->calls_under(dir.path()),
                  (std::vector<std::string>{"rename jdk-21 java", "fsync .",
                                            "rename settings.json java/settings.json.damaged", "fsync java"}));
    }
    EXPECT_EQ(names_in(dir / "java"), std::set<std::string>{"settings.json.damaged"});

    // A failed move is no durable one.
    RecordingObserver failed;
    EXPECT_FALSE(move_durably(dir / "missing", dir / "elsewhere", &failed));
    EXPECT_FALSE(write_file_atomic(dir / "no-folder" / "x.json", "{}", &failed));
    EXPECT_TRUE(failed.steps.empty()) << ::testing::PrintToString(failed.steps);
}

// Only the target's own temporaries, only regular files, only those written before this program
// started: a write of another program's run may still be using a newer one.
TEST(StaleTemporaries, OnlyTheTargetsOwnOldFilesAreRemoved) {
    testing::TempDir dir;
    const fs::path target = dir / "auth.json";
    const auto before_start = fs::file_time_type::clock::now() - std::chrono::hours(1);
    const auto make = [&](const std::string& name, bool old) {
        EXPECT_TRUE(write_file(dir / name, "{\"partial\":"));
        if (old) fs::last_write_time(dir / name, before_start);
    };
    // A name a write gives its temporary, as the writes make it: a change of its form reaches the
    // cleaner too.
    const auto temporary_name = [&] {
        auto made = create_unique_beside(target, kTemporarySuffix);
        EXPECT_TRUE(made);
        if (!made) return std::string("none");
        (void)made->writer.close();
        (void)remove_file(made->path);
        return made->path.filename().string();
    };
    const std::string stale = temporary_name();
    make(stale, true);
    make(temporary_name(), true);
    const std::string fresh = temporary_name();
    const std::set<std::string> kept = {
        fresh,                              // written by this run: a write may be using it
        "auth.json.ABCDEF0123456789.tmp",   // not a name this program gives
        "auth.json.0123456789abcde.tmp",    // 15 digits
        "auth.json.0123456789abcdef0.tmp",  // 17 digits
        "auth.json.0123456789abcdeg.tmp",
        "auth.json.0123456789abcdef.tmp.bak",
        "auth.json.0123456789abcdef.part",
        "xauth.json.0123456789abcdef.tmp",
        "settings.json.0123456789abcdef.tmp",  // another file's: removed when that one is written
        "auth.json",
    };
    for (const std::string& name : kept) make(name, name != fresh);
    const std::string folder = temporary_name();
    ASSERT_TRUE(create_dirs(dir / folder));
    if (!testing::on_windows()) fs::last_write_time(dir / folder, before_start);  // Wine sets no folder's times
    std::set<std::string> expected = kept;
    expected.insert(folder);
    if (!testing::on_windows()) {
        // A link is never removed, nor followed to what it names.
        make("victim", true);
        const std::string link = temporary_name();
        fs::create_symlink(dir / "victim", dir / link);
        expected.insert({"victim", link});
    }

    remove_stale_temporaries(target);
    EXPECT_EQ(names_in(dir.path()), expected);

    // The next write of the file removes them too, and leaves no temporary of its own.
    make(stale, true);
    ASSERT_TRUE(write_file_atomic(target, "{}"));
    EXPECT_EQ(names_in(dir.path()), expected);
    EXPECT_EQ(read_file(target).value_or(""), "{}");
}

}  // namespace
}  // namespace hadrel::host
