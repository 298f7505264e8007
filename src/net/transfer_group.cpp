/*
 * Drives a set of Transfer objects on one libcurl multi handle, keyed in a map by their easy
 * handle so that each completion message finds its owner. start() parses and configures a transfer
 * and adds its handle. run() performs, waits at most once, then collects finished handles; each
 * Transfer either ends or, after a redirect, has its handle added back. Afterwards run() ends
 * every transfer as cancelled once the client's token is stopped, or else fails the stalled ones.
 * stop_all() and the destructor take every handle out of the multi handle before the Transfer
 * objects that own them are destroyed.
 */
#include "net/transfer_group.hpp"

#include "net/error_text.hpp"
#include "net/url.hpp"

namespace hadrel::net {

TransferGroup::TransferGroup(const HttpClient& client) : settings_(client.settings()) {
    ensure_curl_initialized();
    // curl_multi_init can return null; start() and wakeup() both test multi_ for that.
    multi_.reset(curl_multi_init());
    // Registered after multi_ is set because std::stop_callback runs the waker at once, in its
    // constructor, when the stop was already requested. From then on a stop from another thread
    // cuts curl_multi_poll short.
    wake_on_cancel_.emplace(settings_.cancel, Waker{this});
}

TransferGroup::~TransferGroup() {
    // A stop requested meanwhile waits here for its wakeup to return.
    wake_on_stop_.reset();
    // Both callbacks go before any handle is removed, so no wakeup runs against a group that is
    // being taken apart.
    wake_on_cancel_.reset();
    // Each easy handle leaves the multi handle before clear() destroys the Transfer that owns it.
    for (auto& [handle, transfer] : transfers_) curl_multi_remove_handle(multi_.get(), handle);
    transfers_.clear();
}

std::expected<void, HttpError> TransferGroup::start(std::string_view url, BodySink& sink) {
    // A stopped client gets no new transfer at all, not even a parse.
    if (cancel_raised()) return std::unexpected(cancelled_error());
    auto parsed = parse_request_url(url);
    if (!parsed) return std::unexpected(std::move(parsed).error());
    auto transfer = std::make_unique<Transfer>(settings_, std::move(*parsed), sink);
    // On failure the Transfer is destroyed here, and its handle was never added.
    if (auto c = transfer->configure(); !c) return c;
    // A failed multi init or a refused add is reported as a send error naming the URL.
    if (!multi_ || curl_multi_add_handle(multi_.get(), transfer->handle()) != CURLM_OK)
        return std::unexpected(send_error(transfer->url()));
    // Read before the move, because afterwards `transfer` is empty.
    CURL* handle = transfer->handle();
    transfers_.emplace(handle, std::move(transfer));
    return {};
}

void TransferGroup::collect(std::vector<Ended>& ended) {
    int running = 0;
    // Moves every transfer on without waiting; the running count is not used, because completion
    // is read from the message queue.
    curl_multi_perform(multi_.get(), &running);
    int queued = 0;
    while (CURLMsg* msg = curl_multi_info_read(multi_.get(), &queued)) {
        // Only completion messages matter.
        if (msg->msg != CURLMSG_DONE) continue;
        CURL* handle = msg->easy_handle;
        const CURLcode code = msg->data.result;
        // An easy handle can be in the multi handle only once, so it is removed before finish()
        // may set it up for a redirect and it is added back.
        curl_multi_remove_handle(multi_.get(), handle);
        auto it = transfers_.find(handle);
        if (it == transfers_.end()) continue;
        Transfer& t = *it->second;
        // nullopt means a redirect was taken and the handle already points at the new URL, so
        // adding it back lets the next perform start the new hop.
        if (auto end = t.finish(code)) {
            ended.push_back(Ended{&t.sink(), std::move(*end)});
            transfers_.erase(it);
        } else if (curl_multi_add_handle(multi_.get(), handle) != CURLM_OK) {
            ended.push_back(Ended{&t.sink(), TransferEnd{TransferEnd::Kind::failed, send_error(t.url())}});
            transfers_.erase(it);
        }
    }
}

template <class Pick>
void TransferGroup::end_where(std::vector<Ended>& ended, TransferEnd::Kind kind, const HttpError& error, Pick pick) {
    // erase() returns the next element, which keeps the loop valid while it removes entries.
    for (auto it = transfers_.begin(); it != transfers_.end();) {
        if (!pick(*it->second)) {
            ++it;
            continue;
        }
        curl_multi_remove_handle(multi_.get(), it->first);
        // Every picked transfer is reported with the same kind and error.
        ended.push_back(Ended{&it->second->sink(), TransferEnd{kind, error}});
        it = transfers_.erase(it);
    }
}

std::vector<TransferGroup::Ended> TransferGroup::run(std::chrono::milliseconds max_wait) {
    std::vector<Ended> ended;
    // Transfers that have already ended are returned at once, without a wait.
    collect(ended);
    if (ended.empty() && !cancel_raised()) {
        // Waits only when nothing has ended and there is no cancel; wakeup() or socket activity
        // ends the wait early. max_wait is passed as whole milliseconds.
        curl_multi_poll(multi_.get(), nullptr, 0, static_cast<int>(max_wait.count()), nullptr);
        collect(ended);
    }
    // Checked after the wait, so a stop that woke the poll ends every remaining transfer in this
    // same call, each with the cancel as its error.
    if (cancel_raised()) {
        end_where(ended, TransferEnd::Kind::cancelled, cancelled_error(), [](const Transfer&) { return true; });
        return ended;
    }
    const auto now = std::chrono::steady_clock::now();
    // One `now` serves every transfer. With a 30 s stall limit, a transfer last active 31 s ago
    // fails and one active 29 s ago stays.
    end_where(ended, TransferEnd::Kind::failed, timed_out_error(), [&](const Transfer& t) {
        return now - t.last_activity() >= settings_.stall_limit;
    });
    return ended;
}

std::vector<TransferGroup::Ended> TransferGroup::stop_all() {
    std::vector<Ended> ended;
    for (auto& [handle, transfer] : transfers_) {
        curl_multi_remove_handle(multi_.get(), handle);
        // Each handle leaves the multi handle before clear() destroys its Transfer. The ended
        // entries carry no error.
        transfer->stop();
        ended.push_back(Ended{&transfer->sink(), TransferEnd{TransferEnd::Kind::stopped, {}}});
    }
    transfers_.clear();
    return ended;
}

void TransferGroup::wakeup() {
    // Does nothing when the multi handle could not be created.
    if (multi_) curl_multi_wakeup(multi_.get());
}

// emplace first destroys any earlier callback, so only the latest token wakes the group.
void TransferGroup::wake_on(std::stop_token stop) { wake_on_stop_.emplace(std::move(stop), Waker{this}); }

}  // namespace hadrel::net
