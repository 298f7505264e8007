#include "shell/webview2/page_stream.hpp"

#include <algorithm>
#include <atomic>
#include <cstring>
#include <mutex>

namespace hadrel::shell::webview2 {
namespace {

class PageStream final : public IStream, public IAgileObject {
public:
    PageStream(std::span<const unsigned char> bytes, ULONGLONG position) : bytes_(bytes), position_(position) {}

    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID iid, void** out) override {
        if (!out) return E_POINTER;
        if (IsEqualIID(iid, IID_IUnknown) || IsEqualIID(iid, IID_IStream) || IsEqualIID(iid, IID_ISequentialStream))
            *out = static_cast<IStream*>(this);
        else if (IsEqualIID(iid, IID_IAgileObject))
            *out = static_cast<IAgileObject*>(this);
        else {
            *out = nullptr;
            return E_NOINTERFACE;
        }
        AddRef();
        return S_OK;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++count_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --count_;
        if (left == 0) delete this;
        return left;
    }

    HRESULT STDMETHODCALLTYPE Read(void* into, ULONG wanted, ULONG* read) override {
        if (!into) return STG_E_INVALIDPOINTER;
        std::lock_guard lock(mutex_);
        const ULONGLONG left = position_ < bytes_.size() ? bytes_.size() - position_ : 0;
        const auto n = static_cast<ULONG>(std::min<ULONGLONG>(wanted, left));
        if (n) std::memcpy(into, bytes_.data() + position_, n);
        position_ += n;
        if (read) *read = n;
        return n < wanted ? S_FALSE : S_OK;
    }
    HRESULT STDMETHODCALLTYPE Write(const void*, ULONG, ULONG* written) override {
        if (written) *written = 0;
        return STG_E_ACCESSDENIED;
    }
    HRESULT STDMETHODCALLTYPE Seek(LARGE_INTEGER move, DWORD origin, ULARGE_INTEGER* at) override {
        std::lock_guard lock(mutex_);
        LONGLONG base = 0;
        switch (origin) {
            case STREAM_SEEK_SET: base = 0; break;
            case STREAM_SEEK_CUR: base = static_cast<LONGLONG>(position_); break;
            case STREAM_SEEK_END: base = static_cast<LONGLONG>(bytes_.size()); break;
            default: return STG_E_INVALIDFUNCTION;
        }
        const LONGLONG target = base + move.QuadPart;
        if (target < 0) return STG_E_INVALIDFUNCTION;
        position_ = static_cast<ULONGLONG>(target);
        if (at) at->QuadPart = position_;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE SetSize(ULARGE_INTEGER) override { return STG_E_ACCESSDENIED; }
    HRESULT STDMETHODCALLTYPE CopyTo(IStream* target, ULARGE_INTEGER wanted, ULARGE_INTEGER* read, ULARGE_INTEGER* written) override {
        if (!target) return STG_E_INVALIDPOINTER;
        ULONGLONG from = 0, n = 0;
        {
            std::lock_guard lock(mutex_);
            from = std::min<ULONGLONG>(position_, bytes_.size());
            n = std::min<ULONGLONG>(wanted.QuadPart, bytes_.size() - from);
            position_ = from + n;
        }
        ULONGLONG done = 0;
        HRESULT hr = S_OK;
        while (done < n && SUCCEEDED(hr)) {
            const auto chunk = static_cast<ULONG>(std::min<ULONGLONG>(n - done, 1u << 30));
            ULONG put = 0;
            hr = target->Write(bytes_.data() + from + done, chunk, &put);
            done += put;
            if (put == 0) break;
        }
        if (read) read->QuadPart = n;
        if (written) written->QuadPart = done;
        return hr;
    }
    HRESULT STDMETHODCALLTYPE Commit(DWORD) override { return S_OK; }
    HRESULT STDMETHODCALLTYPE Revert() override { return S_OK; }
    HRESULT STDMETHODCALLTYPE LockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT STDMETHODCALLTYPE UnlockRegion(ULARGE_INTEGER, ULARGE_INTEGER, DWORD) override { return STG_E_INVALIDFUNCTION; }
    HRESULT STDMETHODCALLTYPE Stat(STATSTG* stat, DWORD) override {
        if (!stat) return STG_E_INVALIDPOINTER;
        *stat = STATSTG{};
        stat->type = STGTY_STREAM;
        stat->cbSize.QuadPart = bytes_.size();
        stat->grfMode = STGM_READ | STGM_SHARE_DENY_NONE;
        return S_OK;
    }
    HRESULT STDMETHODCALLTYPE Clone(IStream** out) override {
        if (!out) return STG_E_INVALIDPOINTER;
        std::lock_guard lock(mutex_);
        *out = new PageStream(bytes_, position_);
        return S_OK;
    }

private:
    ~PageStream() = default;

    std::atomic<ULONG> count_{1};
    const std::span<const unsigned char> bytes_;
    std::mutex mutex_;
    ULONGLONG position_;
};

}  // namespace

ComRef<IStream> make_page_stream(std::span<const unsigned char> bytes) { return ComRef<IStream>(new PageStream(bytes, 0)); }

}  // namespace hadrel::shell::webview2
