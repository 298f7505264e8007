#pragma once
// A mutex over a value that, like a lock in languages with panics, becomes poisoned when an
// exception leaves while it is held: every later lock then fails, so a half-changed value is never
// used again.

#include <exception>
#include <expected>
#include <mutex>

namespace hadrel {

struct LockPoisoned {};

template <class T>
class PoisonableMutex {
public:
    explicit PoisonableMutex(T initial = T{}) : value_(std::move(initial)) {}

    class Guard {
    public:
        Guard(Guard&& other) noexcept : owner_(other.owner_), exceptions_(other.exceptions_) { other.owner_ = nullptr; }
        Guard(const Guard&) = delete;
        Guard& operator=(const Guard&) = delete;
        ~Guard() {
            if (!owner_) return;
            if (std::uncaught_exceptions() > exceptions_) owner_->poisoned_ = true;
            owner_->mutex_.unlock();
        }
        T& operator*() const { return owner_->value_; }
        T* operator->() const { return &owner_->value_; }

    private:
        friend class PoisonableMutex;
        explicit Guard(PoisonableMutex* owner) : owner_(owner), exceptions_(std::uncaught_exceptions()) {}
        PoisonableMutex* owner_;
        int exceptions_;
    };

    std::expected<Guard, LockPoisoned> lock() {
        mutex_.lock();
        if (poisoned_) {
            mutex_.unlock();
            return std::unexpected(LockPoisoned{});
        }
        return Guard(this);
    }

    bool is_poisoned() {
        std::lock_guard lock(mutex_);
        return poisoned_;
    }

private:
    std::mutex mutex_;
    bool poisoned_ = false;
    T value_;
};

}  // namespace hadrel
