#pragma once
// The stop sources of work that runs beside the launch and stops with it (a JDK download started
// from the settings screen). Each such work registers a fresh source of its own while it runs, so
// a cancel sent before it started cannot stop it; cancel_launch requests a stop of every source
// registered.

#include <mutex>
#include <stop_token>
#include <vector>

namespace hadrel {

class CancelSources {
public:
    // A fresh stop source, listed while the registration lives; its work owns it.
    class Registration {
    public:
        explicit Registration(CancelSources& owner) : owner_(&owner) { owner.insert(source_); }
        Registration(const Registration&) = delete;
        Registration& operator=(const Registration&) = delete;
        ~Registration() { owner_->remove(source_); }
        std::stop_token token() const { return source_.get_token(); }

    private:
        CancelSources* owner_;
        std::stop_source source_;
    };

    Registration add() { return Registration(*this); }
    // Requests a stop of every source registered now.
    void request_stop_all();

private:
    void insert(const std::stop_source& source);
    void remove(const std::stop_source& source);

    std::mutex mutex_;
    std::vector<std::stop_source> sources_;
};

}  // namespace hadrel
