#pragma once
// A kernel object's handle, closed with its owner. Null and INVALID_HANDLE_VALUE both mean none:
// the system's calls answer a failure with one or the other.

#include <windows.h>

#include <utility>

namespace hadrel::host {

class OwnedHandle {
public:
    OwnedHandle() = default;
    explicit OwnedHandle(HANDLE h) : h_(h) {}
    OwnedHandle(OwnedHandle&& other) noexcept : h_(std::exchange(other.h_, nullptr)) {}
    OwnedHandle& operator=(OwnedHandle&& other) noexcept {
        std::swap(h_, other.h_);
        return *this;
    }
    ~OwnedHandle() {
        if (valid()) ::CloseHandle(h_);
    }
    HANDLE get() const { return h_; }
    HANDLE release() { return std::exchange(h_, nullptr); }
    bool valid() const { return h_ != nullptr && h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_ = nullptr;
};

}  // namespace hadrel::host
