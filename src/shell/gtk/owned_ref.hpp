#pragma once
// Owning handles for GObject references and WebKit's boxed reference types.

#include <glib-object.h>
#include <utility>

namespace hadrel::shell::gtk {

template <class T, void (*Release)(T*)>
class OwnedRef {
public:
    OwnedRef() = default;
    // Takes over a reference the caller owns.
    explicit OwnedRef(T* adopted) : ptr_(adopted) {}
    OwnedRef(const OwnedRef&) = delete;
    OwnedRef& operator=(const OwnedRef&) = delete;
    OwnedRef(OwnedRef&& other) noexcept : ptr_(std::exchange(other.ptr_, nullptr)) {}
    OwnedRef& operator=(OwnedRef&& other) noexcept {
        reset(std::exchange(other.ptr_, nullptr));
        return *this;
    }
    ~OwnedRef() { reset(); }

    void reset(T* adopted = nullptr) {
        if (ptr_) Release(ptr_);
        ptr_ = adopted;
    }
    T* get() const { return ptr_; }
    explicit operator bool() const { return ptr_ != nullptr; }

private:
    T* ptr_ = nullptr;
};

template <class T>
void release_object(T* object) {
    g_object_unref(object);
}

template <class T>
using ObjectRef = OwnedRef<T, &release_object<T>>;

// A new reference to an object someone else owns.
template <class T>
ObjectRef<T> share_object(T* object) {
    return ObjectRef<T>(static_cast<T*>(g_object_ref(object)));
}

}  // namespace hadrel::shell::gtk
