#pragma once
// Ends this program at once with a status: no exit handlers, no static destructors and no
// library detach code run, whatever other threads are doing. On Windows a plain exit runs every
// DLL's detach code, which can wait forever on a lock a thread held when it was stopped.

namespace hadrel::host {

[[noreturn]] void end_process_now(int status);

}  // namespace hadrel::host
