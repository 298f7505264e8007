#pragma once
// A scripted HTTP server on 127.0.0.1 (a free port) inside the test process, for every test that
// talks to a network service. Each path answers its scripted reply; other paths answer 404. It
// counts requests, measures how many are in flight at once, and can hold, slow down, stall, drop
// or never end a reply. A thread the system refuses it (a per-user limit on threads, which root
// does not meet) fails the test; it never ends the test program.

#include <gtest/gtest.h>
#include <httplib.h>
#ifndef _WIN32
#include <sys/socket.h>
#endif

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <system_error>
#include <thread>
#include <utility>
#include <vector>

#include "support/env_var.hpp"
#include "support/eventually.hpp"

namespace hadrel::testing {

struct Reply {
    int status = 200;
    std::vector<std::pair<std::string, std::string>> headers{};
    std::string body{};

    // Chunked transfer encoding, `chunk_size` bytes at a time, `chunk_delay` before each chunk.
    bool chunked = false;
    std::size_t chunk_size = 16 * 1024;
    std::chrono::milliseconds chunk_delay{0};

    // Declares the whole body, sends this many bytes of it, then drops the connection.
    std::optional<std::size_t> drop_after{};
    // Declares the whole body, sends this many bytes of it (0: the head only), then sends nothing
    // until release() or the end of the server, and drops the connection.
    std::optional<std::size_t> stall_after{};
    // Sends nothing at all (not even the head) until release() or the end of the server.
    bool stall_head = false;
    // Chunked, the body over and over without end, until the client goes away.
    bool endless = false;
};

// Unsets every proxy variable the client reads, so a test never goes through a proxy.
inline void clear_proxy_environment() {
    for (const char* name : {"ALL_PROXY", "all_proxy", "HTTP_PROXY", "http_proxy", "HTTPS_PROXY", "https_proxy",
                             "NO_PROXY", "no_proxy", "REQUEST_METHOD"})
        unset_env_var(name);
}

// Serves each connection on a worker thread, started when no worker is free, up to kMaxWorkers
// (the library's own pool starts all of its threads at once, for every server). When the system
// refuses a thread, the test fails, and the connection waits for a worker to be free, or is
// served on the listening thread when there is none.
class ConnectionWorkers : public httplib::TaskQueue {
public:
    static constexpr std::size_t kMaxWorkers = 64;

    void enqueue(std::function<void()> task) override {
        std::unique_lock lock(mutex_);
        queue_.push_back(std::move(task));
        if (queue_.size() <= idle_ + starting_ || workers_.size() >= kMaxWorkers) {
            ready_.notify_one();
            return;
        }
        try {
            workers_.emplace_back([this] { work(); });
            ++starting_;
            return;
        } catch (const std::system_error& refused) {
            ADD_FAILURE() << "fake server: the system refused a thread to answer a request: " << refused.what();
        }
        if (!workers_.empty()) return;
        std::function<void()> own = std::move(queue_.back());
        queue_.pop_back();
        lock.unlock();
        own();
    }

    // The library's last call: the queued connections are served, then the workers end.
    void shutdown() override {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        ready_.notify_all();
        for (std::thread& worker : workers_) worker.join();
    }

private:
    void work() {
        std::unique_lock lock(mutex_);
        --starting_;
        for (;;) {
            ++idle_;
            ready_.wait(lock, [this] { return stopping_ || !queue_.empty(); });
            --idle_;
            if (queue_.empty()) return;
            std::function<void()> task = std::move(queue_.front());
            queue_.pop_front();
            lock.unlock();
            task();
            lock.lock();
        }
    }

    std::mutex mutex_;
    std::condition_variable ready_;
    std::deque<std::function<void()>> queue_;
    std::vector<std::thread> workers_;
    std::size_t idle_ = 0;
    std::size_t starting_ = 0;
    bool stopping_ = false;
};

class FakeServer {
public:
    FakeServer() {
        server_.new_task_queue = [] { return new ConnectionWorkers; };
        server_.set_tcp_nodelay(true);  // the head and body go out in separate writes
        server_.Get(".*", [this](const httplib::Request& req, httplib::Response& res) { handle(req, res); });
        port_ = server_.bind_to_any_port("127.0.0.1");
        if (port_ <= 0) throw std::runtime_error("fake server: cannot bind 127.0.0.1");
        // The library listens with a backlog of 5: a client opening eight connections at once
        // would see some refused for a second (SYN retry). Listening again widens the queue.
        ::listen(server_.socket(), SOMAXCONN);
        try {
            thread_ = std::thread([this] { server_.listen_after_bind(); });
        } catch (const std::system_error& refused) {
            throw std::runtime_error(std::string("fake server: the system refused its listening thread: ") +
                                     refused.what());
        }
        // stop() is a no-op until the server runs: a server ended at once would otherwise hang.
        // Its thread holds the server, so there is no going on without it.
        if (!eventually([this] { return server_.is_running(); }, std::chrono::minutes(1), std::chrono::milliseconds(1))) {
            std::fputs("fake server: it did not start listening\n", stderr);
            std::abort();
        }
    }

    ~FakeServer() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        changed_.notify_all();
        server_.stop();
        thread_.join();
    }

    FakeServer(const FakeServer&) = delete;
    FakeServer& operator=(const FakeServer&) = delete;

    int port() const { return port_; }
    std::string base_url() const { return "http://127.0.0.1:" + std::to_string(port_); }
    std::string url(std::string_view path) const { return base_url() + std::string(path); }

    // GET `path` answers `reply` from now on.
    void on(const std::string& path, Reply reply) {
        std::lock_guard lock(mutex_);
        replies_[path] = std::move(reply);
    }

    std::size_t requests(const std::string& path) const {
        std::lock_guard lock(mutex_);
        const auto it = counts_.find(path);
        return it == counts_.end() ? 0 : it->second;
    }
    std::size_t total_requests() const {
        std::lock_guard lock(mutex_);
        return targets_.size();
    }
    // Request targets as they arrived, and each request's headers.
    std::vector<std::string> targets() const {
        std::lock_guard lock(mutex_);
        return targets_;
    }
    std::vector<httplib::Headers> request_headers() const {
        std::lock_guard lock(mutex_);
        return headers_;
    }

    // The most requests that were being answered at the same moment.
    std::size_t max_in_flight() const {
        std::lock_guard lock(mutex_);
        return max_in_flight_;
    }

    // Requests wait, before their head, until `n` requests are in flight at once (from then on
    // none waits) or `limit` has passed; this makes the client's concurrency visible without
    // timing it.
    void hold_until_in_flight(std::size_t n, std::chrono::milliseconds limit) {
        std::lock_guard lock(mutex_);
        hold_n_ = n;
        hold_limit_ = limit;
    }

    // Waits until `n` replies are stalled; false if `limit` passes first.
    bool wait_for_stalled(std::size_t n, std::chrono::milliseconds limit) {
        std::unique_lock lock(mutex_);
        return changed_.wait_for(lock, limit, [&] { return stalled_ >= n; });
    }

    // Lets every stalled reply go on (to drop its connection).
    void release() {
        {
            std::lock_guard lock(mutex_);
            released_ = true;
        }
        changed_.notify_all();
    }

private:
    // A stalled reply gives up on its own after this long, so a failing test cannot hang.
    static constexpr std::chrono::seconds kStallLimit{30};

    void enter() {
        std::unique_lock lock(mutex_);
        ++in_flight_;
        max_in_flight_ = std::max(max_in_flight_, in_flight_);
        changed_.notify_all();
        if (hold_n_ > 0 && changed_.wait_for(lock, hold_limit_, [&] { return in_flight_ >= hold_n_ || stopping_; }))
            hold_n_ = 0;  // reached once: the gate stays open
    }
    void leave() {
        std::lock_guard lock(mutex_);
        --in_flight_;
    }
    void stall() {
        std::unique_lock lock(mutex_);
        ++stalled_;
        changed_.notify_all();
        changed_.wait_for(lock, kStallLimit, [&] { return released_ || stopping_; });
    }

    void handle(const httplib::Request& req, httplib::Response& res) {
        std::optional<Reply> found;
        {
            std::lock_guard lock(mutex_);
            ++counts_[req.path];
            targets_.push_back(req.target);
            headers_.push_back(req.headers);
            if (auto it = replies_.find(req.path); it != replies_.end()) found = it->second;
        }
        enter();
        if (!found) {
            res.status = 404;
            res.set_content("not found", "text/plain");
            leave();
            return;
        }
        auto reply = std::make_shared<Reply>(std::move(*found));
        if (reply->stall_head) stall();
        res.status = reply->status;
        std::string content_type = "application/octet-stream";
        for (const auto& [name, value] : reply->headers) {
            if (name == "Content-Type")
                content_type = value;
            else
                res.set_header(name, value);
        }
        const auto done = [this](bool) { leave(); };
        if (reply->endless) {
            res.set_chunked_content_provider(
                content_type,
                [this, reply](std::size_t, httplib::DataSink& sink) {
                    {
                        std::lock_guard lock(mutex_);
                        if (stopping_) return false;
                    }
                    return sink.write(reply->body.data(), reply->body.size());
                },
                done);
            return;
        }
        if (reply->chunked) {
            res.set_chunked_content_provider(
                content_type,
                [reply](std::size_t offset, httplib::DataSink& sink) {
                    if (offset >= reply->body.size()) {
                        sink.done();
                        return true;
                    }
                    std::this_thread::sleep_for(reply->chunk_delay);
                    const std::size_t n = std::min(reply->chunk_size, reply->body.size() - offset);
                    return sink.write(reply->body.data() + offset, n);
                },
                done);
            return;
        }
        if (reply->body.empty() && !reply->stall_after) {
            res.set_content("", content_type);
            leave();
            return;
        }
        const std::size_t length = std::max<std::size_t>(reply->body.size(), 1);
        res.set_content_provider(
            length, content_type,
            [this, reply](std::size_t offset, std::size_t, httplib::DataSink& sink) {
                const std::size_t cut = std::min(reply->body.size(),
                                                 reply->drop_after.value_or(reply->stall_after.value_or(reply->body.size())));
                if (offset < cut) return sink.write(reply->body.data() + offset, cut - offset);
                if (reply->stall_after) stall();
                return false;  // drops the connection
            },
            done);
    }

    // Gives access to the listening socket.
    struct Server : httplib::Server {
        int socket() const { return svr_sock_; }
    };

    Server server_;
    std::thread thread_;
    int port_ = 0;

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, Reply> replies_;
    std::map<std::string, std::size_t> counts_;
    std::vector<std::string> targets_;
    std::vector<httplib::Headers> headers_;
    std::size_t in_flight_ = 0;
    std::size_t max_in_flight_ = 0;
    std::size_t hold_n_ = 0;
    std::chrono::milliseconds hold_limit_{0};
    std::size_t stalled_ = 0;
    bool released_ = false;
    bool stopping_ = false;
};

}  // namespace hadrel::testing
