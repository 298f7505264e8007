#pragma once
// The system's handle of an open file or pipe.

namespace hadrel::host {

#ifdef _WIN32
using NativeHandle = void*;  // HANDLE
inline constexpr NativeHandle kNoHandle = nullptr;
#else
using NativeHandle = int;  // file descriptor
inline constexpr NativeHandle kNoHandle = -1;
#endif

}  // namespace hadrel::host
