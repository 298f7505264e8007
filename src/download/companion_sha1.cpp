#include "download/companion_sha1.hpp"

#include <algorithm>
#include <memory>

#include <fmt/format.h>

#include "host/file_io.hpp"
#include "host/sha1.hpp"
#include "net/body_collector.hpp"
#include "net/error_text.hpp"
#include "net/transfer_group.hpp"
#include "util/hex_digit.hpp"

namespace hadrel {
namespace {

// A ".sha1" file is one line; anything much longer is no digest file.
constexpr std::size_t kCompanionLimit = 64 * 1024;

bool is_blank(char c) {
    return c == ' ' || c == '\t' || c == '\r' || c == '\n';
}

// The digest kept beside a file that is there and matches it; none when either is missing or
// unreadable, or when they disagree. The kept digest is only a cache of the repository's answer:
// a damaged one must not make the library fail its check for good, so the repository is asked
// again and only its answer decides.
std::optional<std::string> kept_sha1(const std::filesystem::path& file) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(file, ec)) return std::nullopt;
    auto text = host::read_file(kept_sha1_path(file));
    if (!text) return std::nullopt;
    auto kept = parse_companion_sha1(*text);
    if (!kept) return std::nullopt;
    auto actual = file_sha1_hex(file);
    if (!actual || !sha1_equal(*actual, *kept)) return std::nullopt;
    return kept;
}

LauncherError named_failure(const UnverifiedLibrary& library, const net::HttpError& error) {
    if (error.cancelled) return launch_cancelled_error();
    return new_launcher_error(ErrorCode::network_error, fmt::format("{}: {}", library.library, error.text));
}

// The digest requests of one list, up to 8 in flight; the first failure stops the rest.
class DigestFetches {
public:
    DigestFetches(std::span<DownloadItem> items, const net::HttpClient& client, ProgressTracker& tracker)
        : items_(items), group_(client), tracker_(tracker) {
        group_.wake_on(tracker.stop_token());
    }

    Expected<void> run(std::span<const UnverifiedLibrary* const> wanted) {
        std::size_t next = 0;
        while (!failure_ && (next < wanted.size() || group_.active() > 0)) {
            while (!failure_ && next < wanted.size() && group_.active() < kMaxDownloadsInFlight) start(*wanted[next++]);
            if (failure_ || group_.active() == 0) break;
            for (auto& ended : group_.run(net::kStallCheck)) settle(ended);
            if (!failure_ && tracker_.cancelled()) failure_ = launch_cancelled_error();
        }
        group_.stop_all();
        if (failure_) return std::unexpected(std::move(*failure_));
        return {};
    }

private:
    struct Fetch {
        const UnverifiedLibrary& library;
        net::BodyCollector body{kCompanionLimit};
    };

    void start(const UnverifiedLibrary& library) {
        const DownloadItem& item = items_[library.item];
        tracker_.set_file(item.name + ".sha1");
        auto fetch = std::make_unique<Fetch>(library);
        if (auto started = group_.start(item.url + ".sha1", fetch->body); !started) {
            failure_ = named_failure(library, started.error());
            return;
        }
        fetches_.push_back(std::move(fetch));
    }

    void settle(net::TransferGroup::Ended& ended) {
        const auto it = std::find_if(fetches_.begin(), fetches_.end(),
                                     [&](const auto& f) { return &f->body == ended.sink; });
        if (it == fetches_.end()) return;
        const UnverifiedLibrary& library = (*it)->library;
        auto body = (*it)->body.take(std::move(ended.end));
        fetches_.erase(it);
        if (failure_) return;
        if (!body) {
            failure_ = named_failure(library, body.error());
            return;
        }
        auto digest = parse_companion_sha1(*body);
        if (!digest) {
            failure_ = named_failure(library, net::decode_error());
            return;
        }
        items_[library.item].sha1 = std::move(*digest);
        tracker_.add_loaded(1);
    }

    std::span<DownloadItem> items_;
    net::TransferGroup group_;
    ProgressTracker& tracker_;
    std::vector<std::unique_ptr<Fetch>> fetches_;
    std::optional<LauncherError> failure_;
};

}  // namespace

std::optional<std::string> parse_companion_sha1(std::string_view body) {
    const auto start = std::find_if_not(body.begin(), body.end(), is_blank);
    body.remove_prefix(static_cast<std::size_t>(start - body.begin()));
    constexpr std::size_t kDigits = 40;
    if (body.size() < kDigits) return std::nullopt;
    const std::string_view digest = body.substr(0, kDigits);
    if (!std::all_of(digest.begin(), digest.end(), is_hex_digit)) return std::nullopt;
    return std::string(digest);
}

std::filesystem::path kept_sha1_path(const std::filesystem::path& file) {
    std::filesystem::path kept = file;
    kept += ".sha1";
    return kept;
}

Expected<std::vector<std::size_t>> fetch_companion_sha1(std::span<DownloadItem> items,
                                                        std::span<const UnverifiedLibrary> unverified,
                                                        const net::HttpClient& client, ProgressTracker& tracker) {
    std::vector<const UnverifiedLibrary*> wanted;
    for (const UnverifiedLibrary& library : unverified) {
        DownloadItem& item = items[library.item];
        if (auto kept = kept_sha1(item.path))
            item.sha1 = std::move(*kept);
        else
            wanted.push_back(&library);
    }
    if (wanted.empty()) return std::vector<std::size_t>{};

    tracker.start_phase(wanted.size(), ProgressPhase::download);
    if (auto fetched = DigestFetches(items, client, tracker).run(wanted); !fetched)
        return std::unexpected(std::move(fetched).error());
    std::vector<std::size_t> fetched;
    for (const UnverifiedLibrary* library : wanted) fetched.push_back(library->item);
    return fetched;
}

void keep_companion_sha1(std::span<const DownloadItem> items, std::span<const std::size_t> fetched) {
    for (const std::size_t index : fetched) {
        const DownloadItem& item = items[index];
        (void)host::write_file_atomic(kept_sha1_path(item.path), item.sha1 + "\n");
    }
}

Expected<void> download_verified(std::span<DownloadItem> items, std::span<const UnverifiedLibrary> unverified,
                                 const AppHandle& app, const net::HttpClient& client, ProgressTracker& tracker) {
    auto fetched = fetch_companion_sha1(items, unverified, client, tracker);
    if (!fetched) return std::unexpected(fetched.error());
    if (auto downloaded = download_files({items.begin(), items.end()}, app, client, tracker, ProgressPhase::download); !downloaded)
        return downloaded;
    keep_companion_sha1(items, *fetched);
    return {};
}

}  // namespace hadrel
