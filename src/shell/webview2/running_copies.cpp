#include "shell/webview2/running_copies.hpp"

namespace hadrel::shell::webview2 {
namespace {

// In the session's own namespace: a copy of another session has a data folder of its own.
constexpr const wchar_t* kMutexName = L"Local\\com.hadrel.launcher.running";

}  // namespace

RunningCopies::RunningCopies() : mutex_(::CreateMutexW(nullptr, FALSE, kMutexName)) {}

RunningCopies::~RunningCopies() {
    if (mutex_) ::CloseHandle(mutex_);
}

bool RunningCopies::another_runs() {
    if (!mutex_) return false;
    ::CloseHandle(mutex_);
    // Still there: another copy holds it. Either way this copy holds it again.
    mutex_ = ::OpenMutexW(SYNCHRONIZE, FALSE, kMutexName);
    if (mutex_) return true;
    mutex_ = ::CreateMutexW(nullptr, FALSE, kMutexName);
    return false;
}

}  // namespace hadrel::shell::webview2
