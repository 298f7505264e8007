#include "host/process_end.hpp"

#include <windows.h>

#include <cstdlib>

namespace hadrel::host {

void end_process_now(int status) {
    ::TerminateProcess(::GetCurrentProcess(), static_cast<UINT>(status));
    std::_Exit(status);  // only if the system refused to end the process
}

}  // namespace hadrel::host
