#pragma once
// Watching processes by their id: whether one still runs, a wait for it to end, ending it, and the
// children of this test program. Both systems' twins live here, so the tests need no
// system-specific calls.

#include <charconv>
#include <chrono>
#include <set>
#include <string>

#ifdef _WIN32
#include <windows.h>
#include <tlhelp32.h>
#else
#include <signal.h>

#include <filesystem>
#include <sstream>

#include "host/file_io.hpp"
#endif

#include "support/eventually.hpp"

namespace hadrel::testing {

#ifdef _WIN32
// Whether the process still runs; one that cannot be opened any more has ended.
inline bool process_runs(long id) {
    HANDLE h = ::OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(id));
    if (!h) return false;
    const bool running = ::WaitForSingleObject(h, 0) == WAIT_TIMEOUT;
    ::CloseHandle(h);
    return running;
}

inline void end_process(long id) {
    if (HANDLE h = ::OpenProcess(PROCESS_TERMINATE, FALSE, static_cast<DWORD>(id))) {
        ::TerminateProcess(h, 1);
        ::CloseHandle(h);
    }
}

// The ids of the processes this program started that still run.
inline std::set<std::string> child_processes() {
    std::set<std::string> out;
    HANDLE snapshot = ::CreateToolhelp32Snapshot(TH32CS_SNAPPROCESS, 0);
    if (snapshot == INVALID_HANDLE_VALUE) return out;
    PROCESSENTRY32W entry{};
    entry.dwSize = sizeof entry;
    for (bool more = ::Process32FirstW(snapshot, &entry); more; more = ::Process32NextW(snapshot, &entry))
        if (entry.th32ParentProcessID == ::GetCurrentProcessId()) out.insert(std::to_string(entry.th32ProcessID));
    ::CloseHandle(snapshot);
    return out;
}
#else
// Whether the process still runs. Orphans are reaped by whoever adopts them: a zombie has ended too.
inline bool process_runs(long id) {
    if (::kill(static_cast<pid_t>(id), 0) != 0) return false;
    const std::string stat = host::read_file("/proc/" + std::to_string(id) + "/stat").value_or("");
    const auto close = stat.rfind(')');
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] != 'Z';
}

inline void end_process(long id) {
    ::kill(static_cast<pid_t>(id), SIGKILL);
}

// The ids of this program's children, as /proc lists them for all its threads.
inline std::set<std::string> child_processes() {
    std::set<std::string> out;
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task")) {
        std::istringstream pids(host::read_file(task.path() / "children").value_or(""));
        for (std::string pid; pids >> pid;) out.insert(pid);
    }
    return out;
}
#endif

// The same by the id as text ("" or no number: no process).
inline long process_id(const std::string& text) {
    long id = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), id);
    return ec == std::errc{} && end == text.data() + text.size() ? id : 0;
}

inline bool process_runs(const std::string& id) {
    return process_id(id) > 0 && process_runs(process_id(id));
}

// Whether the process ends within `limit`, a ceiling that only a lost kill reaches.
inline bool process_ends(long id, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    if (id <= 0) return true;
    return eventually([&] { return !process_runs(id); }, limit);
}

inline bool process_ends(const std::string& id, std::chrono::milliseconds limit = std::chrono::seconds(30)) {
    return process_ends(process_id(id), limit);
}

}  // namespace hadrel::testing
