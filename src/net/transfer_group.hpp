#pragma once
// Several transfers run together on the calling thread over one libcurl multi handle. The caller
// starts transfers, then calls run() until they have ended; nothing runs between calls. Each
// run() also applies the client's stop token (every transfer ends as cancelled; a stop wakes a
// waiting run() at once) and its stall limit (a transfer that received nothing for that long
// fails with "operation timed out"), so a caller that runs at least every kStallCheck sees the
// stall in time.

#include <chrono>
#include <expected>
#include <memory>
#include <optional>
#include <stop_token>
#include <unordered_map>
#include <vector>

#include "net/body_sink.hpp"
#include "net/curl_handles.hpp"
#include "net/http_client.hpp"
#include "net/transfer.hpp"

namespace hadrel::net {

class TransferGroup {
public:
    explicit TransferGroup(const HttpClient& client);
    ~TransferGroup();
    TransferGroup(const TransferGroup&) = delete;
    TransferGroup& operator=(const TransferGroup&) = delete;

    // Starts a GET whose head and body go to the sink, which must live until the transfer has
    // ended. A URL that cannot be requested fails here, before anything is sent; so does any
    // request once the client's stop is requested (with the cancel as its error).
    std::expected<void, HttpError> start(std::string_view url, BodySink& sink);

    std::size_t active() const { return transfers_.size(); }

    struct Ended {
        BodySink* sink;
        TransferEnd end;
    };

    // Moves the transfers on, waiting at most `max_wait` for network activity or wakeup(), and
    // returns those that ended.
    std::vector<Ended> run(std::chrono::milliseconds max_wait);

    // Ends every running transfer as stopped.
    std::vector<Ended> stop_all();

    // From any thread: cuts the current or next wait of run() short.
    void wakeup();
    // A stop of `stop` (another than the client's) cuts the current or next wait of run() short,
    // from the thread that requests it; the caller looks at the token itself. One such token.
    void wake_on(std::stop_token stop);

private:
    // Calls wakeup() of its group.
    struct Waker {
        TransferGroup* group;
        void operator()() const noexcept { group->wakeup(); }
    };

    void collect(std::vector<Ended>& ended);
    bool cancel_raised() const { return settings_.cancel.stop_requested(); }
    // Ends, as failed with `error` or as `kind`, the transfers that `pick` chooses.
    template <class Pick>
    void end_where(std::vector<Ended>& ended, TransferEnd::Kind kind, const HttpError& error, Pick pick);

    ClientSettings settings_;
    MultiHandle multi_;
    std::unordered_map<CURL*, std::unique_ptr<Transfer>> transfers_;
    // Last: gone before the multi handle they wake.
    std::optional<std::stop_callback<Waker>> wake_on_cancel_;
    std::optional<std::stop_callback<Waker>> wake_on_stop_;
};

}  // namespace hadrel::net
