// The stop's signal of an output reader: an event; the process's end: its process handle.

#include <windows.h>

#include "host/output_reader.hpp"
#include "host/windows/process_state.hpp"
#include "host/windows/win32_error.hpp"

namespace hadrel::host {

std::expected<NativeHandle, std::error_code> OutputReader::make_stop_signal() {
    const HANDLE event = ::CreateEventW(nullptr, TRUE, FALSE, nullptr);
    if (!event) return std::unexpected(last_error_code());
    return event;
}

void OutputReader::close_stop_signal(NativeHandle handle) noexcept {
    ::CloseHandle(handle);
}

void OutputReader::StopSignal::operator()() const noexcept {
    ::SetEvent(handle);
}

NativeHandle OutputReader::end_signal() const {
    return process_.state_->process;
}

}  // namespace hadrel::host
