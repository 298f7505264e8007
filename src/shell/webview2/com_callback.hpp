#pragma once
// The WebView2 runtime reports completions and events to small COM objects with one Invoke
// method. This makes one from a function.

#include <atomic>
#include <functional>
#include <unknwn.h>

#include "shell/webview2/com_ref.hpp"
#include "shell/webview2/failure_notice.hpp"

namespace hadrel::shell::webview2 {

template <class Interface, const IID& kIid, class... Args>
class ComCallback final : public Interface {
public:
    using Function = std::function<HRESULT(Args...)>;

    static ComRef<Interface> make(Function function) { return ComRef<Interface>(new ComCallback(std::move(function))); }

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, kIid)) {
            *out = static_cast<Interface*>(this);
            AddRef();
            return S_OK;
        }
        *out = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --count_;
        if (left == 0) delete this;
        return left;
    }
    // Called by the runtime, whose frames no exception may cross: one that reaches here ends the
    // program with the fatal report rather than in std::terminate.
    HRESULT STDMETHODCALLTYPE Invoke(Args... args) noexcept override {
        try {
            return function_(args...);
        } catch (...) {
            end_after_escaped_exception();
        }
    }

private:
    explicit ComCallback(Function function) : function_(std::move(function)) {}
    ~ComCallback() = default;

    std::atomic<ULONG> count_{1};
    Function function_;
};

}  // namespace hadrel::shell::webview2
