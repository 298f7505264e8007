#pragma once
// The calls that make a write durable, as this test program makes them to the C library: on Linux
// the unit test program defines fsync, fdatasync and rename itself (support/system_calls.cpp), so
// every call to them in the process, from our code or a library's, passes through a SystemCallLog
// on its way to the system's own. A test of a durable write sees the calls really made, not what
// the code says it did. On Windows nothing is seen (system_calls_seen() is false).

#include <filesystem>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

namespace hadrel::testing {

bool system_calls_seen();

// Records, while it lives, each successful call of this process: "fsync PATH" (fdatasync too),
// "rename FROM TO", the paths made absolute with their folders' links resolved. One at a time.
class SystemCallLog {
public:
    SystemCallLog();
    ~SystemCallLog();
    SystemCallLog(const SystemCallLog&) = delete;
    SystemCallLog& operator=(const SystemCallLog&) = delete;

    // The calls on paths under `root`, in order, each path shown relative to it ("." for `root`
    // itself); a rename counts when either of its paths is under it.
    std::vector<std::string> calls_under(const std::filesystem::path& root) const;

    // Runs `hook` in each rename of this process, on the renaming thread, before the rename is
    // passed on: a test can act while a write is being put in place. Set it before the calls.
    using RenameHook = std::function<void(const std::filesystem::path& from, const std::filesystem::path& to)>;
    void before_rename(RenameHook hook);

    // For the wrapped functions.
    void add(std::string call, std::vector<std::filesystem::path> paths);
    RenameHook rename_hook() const;

private:
    struct Call {
        std::string name;
        std::vector<std::filesystem::path> paths;
    };
    mutable std::mutex mutex_;
    std::vector<Call> calls_;
    RenameHook rename_hook_;
};

}  // namespace hadrel::testing
