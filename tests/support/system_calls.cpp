// Definitions of fsync, fdatasync and rename that take the place of the C library's in the unit
// test program (the dynamic linker finds a program's own definitions first, for the program and
// every library it loads); each passes the call on to the library's own and records it when it
// succeeded and a SystemCallLog is alive.

#include "support/system_calls.hpp"

#include <gtest/gtest.h>

#include <algorithm>
#include <system_error>

#ifndef _WIN32
#include <dlfcn.h>
#include <unistd.h>

#include <cstdio>
#endif

namespace hadrel::testing {
namespace {

namespace fs = std::filesystem;

std::mutex active_mutex;
SystemCallLog* active = nullptr;

bool is_under(const fs::path& path, const fs::path& root) {
    return std::ranges::mismatch(root, path).in1 == root.end();
}

}  // namespace

SystemCallLog::SystemCallLog() {
    std::lock_guard lock(active_mutex);
    EXPECT_EQ(active, nullptr) << "one system call log at a time";
    active = this;
}

SystemCallLog::~SystemCallLog() {
    std::lock_guard lock(active_mutex);
    active = nullptr;
}

void SystemCallLog::before_rename(RenameHook hook) {
    std::lock_guard lock(mutex_);
    rename_hook_ = std::move(hook);
}

SystemCallLog::RenameHook SystemCallLog::rename_hook() const {
    std::lock_guard lock(mutex_);
    return rename_hook_;
}

void SystemCallLog::add(std::string call, std::vector<fs::path> paths) {
    std::lock_guard lock(mutex_);
    calls_.push_back({std::move(call), std::move(paths)});
}

std::vector<std::string> SystemCallLog::calls_under(const fs::path& root) const {
    std::error_code ec;
    const fs::path base = fs::weakly_canonical(fs::absolute(root), ec);
    std::vector<std::string> shown;
    std::lock_guard lock(mutex_);
    for (const Call& call : calls_) {
        if (std::ranges::none_of(call.paths, [&](const fs::path& p) { return is_under(p, base); })) continue;
        std::string line = call.name;
        for (const fs::path& path : call.paths) line += " " + path.lexically_relative(base).string();
        shown.push_back(std::move(line));
    }
    return shown;
}

#ifdef _WIN32
bool system_calls_seen() { return false; }
#else
bool system_calls_seen() { return true; }

namespace {

void record(std::string call, std::vector<fs::path> paths) {
    std::lock_guard lock(active_mutex);
    if (active) active->add(std::move(call), std::move(paths));
}

bool is_recording() {
    std::lock_guard lock(active_mutex);
    return active != nullptr;
}

SystemCallLog::RenameHook active_rename_hook() {
    std::lock_guard lock(active_mutex);
    return active ? active->rename_hook() : SystemCallLog::RenameHook();
}

// The path with its folder's links resolved; the entry itself is not followed.
fs::path resolved(const fs::path& path) {
    std::error_code ec;
    const fs::path absolute = fs::absolute(path, ec);
    const fs::path folder = fs::weakly_canonical(absolute.parent_path(), ec);
    return ec ? absolute : folder / absolute.filename();
}

template <typename Function>
Function* next_definition(const char* name) {
    return reinterpret_cast<Function*>(::dlsym(RTLD_NEXT, name));
}

void record_sync(int fd) {
    if (!is_recording()) return;
    std::error_code ec;
    const fs::path file = fs::read_symlink("/proc/self/fd/" + std::to_string(fd), ec);
    record("fsync", {ec ? fs::path("fd " + std::to_string(fd)) : file});
}

}  // namespace
#endif

}  // namespace hadrel::testing

#ifndef _WIN32
extern "C" {

int fsync(int fd) {
    static auto* const next = hadrel::testing::next_definition<int(int)>("fsync");
    const int result = next(fd);
    if (result == 0) hadrel::testing::record_sync(fd);
    return result;
}

int fdatasync(int fd) {
    static auto* const next = hadrel::testing::next_definition<int(int)>("fdatasync");
    const int result = next(fd);
    if (result == 0) hadrel::testing::record_sync(fd);
    return result;
}

int rename(const char* from, const char* to) noexcept {
    static auto* const next = hadrel::testing::next_definition<int(const char*, const char*)>("rename");
    // Run outside the log's locks: the hook may wait for a thread that renames too.
    if (const auto hook = hadrel::testing::active_rename_hook()) hook(from, to);
    const bool recording = hadrel::testing::is_recording();
    // Resolved before the move: the entry is gone from its old name after it.
    std::vector<std::filesystem::path> paths;
    if (recording) paths = {hadrel::testing::resolved(from), hadrel::testing::resolved(to)};
    const int result = next(from, to);
    if (result == 0 && recording) hadrel::testing::record("rename", std::move(paths));
    return result;
}

}  // extern "C"
#endif
