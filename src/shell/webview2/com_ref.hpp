#pragma once
// An owning reference to a COM object.

#include <unknwn.h>
#include <utility>

namespace hadrel::shell::webview2 {

template <class T>
class ComRef {
public:
    ComRef() = default;
    // Takes over a reference the caller owns.
    explicit ComRef(T* adopted) : ptr_(adopted) {}
    ComRef(const ComRef& other) : ptr_(other.ptr_) {
        if (ptr_) ptr_->AddRef();
    }
    ComRef& operator=(const ComRef& other) {
        if (other.ptr_) other.ptr_->AddRef();
        reset(other.ptr_);
        return *this;
    }
    ComRef(ComRef&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    ComRef& operator=(ComRef&& other) noexcept {
        reset(std::exchange(other.ptr_, nullptr));
        return *this;
    }
    ~ComRef() { reset(); }

    void reset(T* adopted = nullptr) {
        if (ptr_) ptr_->Release();
        ptr_ = adopted;
    }
    // For the functions that hand out a new reference through a T** argument.
    T** put() {
        reset();
        return &ptr_;
    }
    T* get() const { return ptr_; }
    T* operator->() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

    // A new reference to the object as another interface, or nothing when it has none.
    template <class U>
    ComRef<U> query(const IID& iid) const {
        ComRef<U> out;
        if (ptr_) ptr_->QueryInterface(iid, reinterpret_cast<void**>(out.put()));
        return out;
    }

private:
    T* ptr_ = nullptr;
};

}  // namespace hadrel::shell::webview2
