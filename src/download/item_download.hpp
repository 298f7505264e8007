#pragma once
// The transfer of one download item into its temporary ".part" file (part_file.hpp), checked at
// the end against the item's SHA-1 and moved over the target.

#include <optional>

#include "core/error.hpp"
#include "download/downloader.hpp"
#include "download/part_file.hpp"
#include "download/progress.hpp"
#include "net/body_sink.hpp"

namespace hadrel {

class ItemDownload final : public net::BodySink {
public:
    ItemDownload(const DownloadItem& item, ProgressTracker tracker);
    ItemDownload(const ItemDownload&) = delete;
    ItemDownload& operator=(const ItemDownload&) = delete;

    // Before the request: shows the item's label and creates the target's folder.
    Expected<void> prepare();

    bool on_head(const net::ResponseHead& head) override;
    bool on_chunk(std::string_view bytes) override;

    // The cancel flag was seen while the transfer waited; finish() then reports "CANCELLED".
    void cancel() { cancelled_ = true; }

    // The item's outcome once its transfer has ended; leaves the disk as the outcome requires.
    Expected<void> finish(const net::TransferEnd& end);

private:
    const DownloadItem& item_;
    ProgressTracker tracker_;
    PartFile part_;
    bool cancelled_ = false;
    std::optional<LauncherError> failure_;  // a status or disk failure met in a callback
};

}  // namespace hadrel
