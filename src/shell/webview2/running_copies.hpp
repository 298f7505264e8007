#pragma once
// Whether another copy of the launcher runs for this user in this session. Every copy keeps a named
// mutex of the program's own open for its whole life: the mutex exists as long as any copy holds it.

#include <windows.h>

namespace hadrel::shell::webview2 {

class RunningCopies {
public:
    // Opens the mutex (made by the first copy); without it nothing is known of other copies.
    RunningCopies();
    RunningCopies(const RunningCopies&) = delete;
    RunningCopies& operator=(const RunningCopies&) = delete;
    ~RunningCopies();

    // True only when another copy is known to run now: the mutex still exists once this copy has
    // let go of its own handle (which it then takes again).
    bool another_runs();

private:
    HANDLE mutex_ = nullptr;
};

}  // namespace hadrel::shell::webview2
