#pragma once
// The transfer of one download item into "<target name>.part": the temporary file is made when
// the final response head is complete (so an empty body still gives a file), each chunk is
// written and hashed as it comes, and at the end the file is checked and moved over the target.

#include <filesystem>
#include <optional>

#include "error.hpp"
#include "launcher/downloader.hpp"
#include "launcher/progress.hpp"
#include "launcher/sha1.hpp"
#include "net/body_sink.hpp"

namespace hadrel {

class ItemDownload final : public net::BodySink {
public:
    ItemDownload(const DownloadItem& item, ProgressTracker tracker);
    ~ItemDownload() override;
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
    void close_part();
    void remove_part();

    const DownloadItem& item_;
    ProgressTracker tracker_;
    std::filesystem::path part_;
    int fd_ = -1;
    Sha1 sha1_;
    bool cancelled_ = false;
    std::optional<LauncherError> failure_;  // a status or disk failure met in a callback
};

// The temporary file of a target: its name followed by ".part", in the same folder.
std::filesystem::path part_path_for(const std::filesystem::path& target);

}  // namespace hadrel
