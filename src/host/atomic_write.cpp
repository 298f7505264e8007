// Whole-file replacement, the same on every system: what differs (the durable move) is the
// platform's.

#include "host/file_io.hpp"
#include "host/stale_temporaries.hpp"
#include "host/unique_file.hpp"

namespace hadrel::host {
namespace {

Expected<void> sync_content(UniqueFile& file, SyncObserver* observer) {
    auto synced = file.writer.sync();
    if (synced && observer) observer->file_synced(file.path);
    return synced;
}

}  // namespace

Expected<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes, SyncObserver* observer) {
    remove_stale_temporaries(path);
    auto temp = create_unique_beside(path, kTemporarySuffix);
    if (!temp) return std::unexpected(temp.error());
    auto done = temp->writer.write(bytes);
    if (done) done = sync_content(*temp, observer);
    if (done) done = temp->writer.close();
    if (done) done = move_durably(temp->path, path, observer);
    if (!done) {
        // Windows deletes no file that is still open: a write that failed left it open.
        (void)temp->writer.close();
        (void)remove_file(temp->path);
    }
    return done;
}

}  // namespace hadrel::host
