#pragma once
// The cancel flags of work that runs beside the launch and stops with it (a JDK download started
// from the settings screen). Each such work registers a fresh flag of its own while it runs, so a
// cancel sent before it started cannot stop it; cancel_launch raises every registered flag.

#include <atomic>
#include <memory>
#include <mutex>
#include <vector>

namespace hadrel {

class CancelFlags {
public:
    using Flag = std::shared_ptr<std::atomic<bool>>;

    // A fresh, lowered flag, listed while the registration lives.
    class Registration {
    public:
        Registration(CancelFlags& owner, Flag flag) : owner_(&owner), flag_(std::move(flag)) {}
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { owner_->remove(flag_); }
        const Flag& flag() const { return flag_; }

    private:
        CancelFlags* owner_;
        Flag flag_;
    };

    Registration add();
    // Raises every flag registered now.
    void raise_all();

private:
    void remove(const Flag& flag);

    std::mutex mutex_;
    std::vector<Flag> flags_;
};

}  // namespace hadrel
