#pragma once
// A wait on a child's output pipe together with other things that can be waited on (a process's
// end, a stop's signal). Linux waits on all of them at once. Windows cannot wait on an anonymous
// pipe: there the others are waited on while the pipe is looked at every 10 ms, so they still end
// a wait at once, and bytes on the pipe are seen at most that late. One caller looks in turns
// itself: the Java probe (java/java_probe.cpp) waits on its pipe at most 50 ms at a time and looks
// at its stop between the waits, so a stop ends a probe at most that late.

#include <chrono>
#include <cstddef>
#include <expected>
#include <optional>
#include <span>
#include <system_error>

#include "host/native_handle.hpp"

namespace hadrel::host {

struct PipeWake {
    enum class Kind {
        signalled,  // one of the others, `which` in their list; before the pipe when both are ready
        readable,   // a read would not block: data, the end of the stream, or an error it reports
        timed_out,
    };
    Kind kind = Kind::timed_out;
    std::size_t which = 0;
};

// Waits until one of `others` is signalled, the pipe is readable or the timeout passes (none:
// however long it takes). A handle of kNoHandle among the others is left out.
std::expected<PipeWake, std::error_code> wait_pipe(NativeHandle pipe, std::span<const NativeHandle> others,
                                                   std::optional<std::chrono::milliseconds> timeout);

}  // namespace hadrel::host
