#include "download/part_file.hpp"

#include <system_error>
#include <utility>

#include "host/file_io.hpp"
#include "host/unique_file.hpp"

namespace hadrel {

Expected<void> PartFile::open() {
    // Created, never opened: a link at the name is not followed. An earlier try's file (a plain
    // file) gives way; anything else keeps the name, and the file gets a unique one beside it.
    auto writer = host::FileWriter::create_new(path_);
    std::error_code ec;
    if (!writer && std::filesystem::is_regular_file(std::filesystem::symlink_status(path_, ec))) {
        (void)host::remove_file(path_);
        writer = host::FileWriter::create_new(path_);
    }
    if (!writer && std::filesystem::exists(std::filesystem::symlink_status(path_, ec))) {
        auto unique = host::create_unique_beside(target_, host::kPartSuffix);
        if (!unique) return std::unexpected(unique.error());
        path_ = std::move(unique->path);
        writer = std::move(unique->writer);
    }
    if (!writer) return std::unexpected(writer.error());
    writer_.emplace(std::move(*writer));
    made_ = true;
    return {};
}

Expected<void> PartFile::write(std::string_view bytes) {
    if (auto written = writer_->write(bytes); !written) return written;
    sha1_.update(bytes);
    return {};
}

Expected<std::string> PartFile::finish() {
    std::optional<host::FileWriter> writer = std::exchange(writer_, std::nullopt);
    if (durability_ == Durability::synced)
        if (auto synced = writer->sync(); !synced) return std::unexpected(synced.error());
    if (auto closed = writer->close(); !closed) return std::unexpected(closed.error());
    return sha1_.hex();
}

void PartFile::discard() {
    writer_.reset();
    if (!made_) return;
    made_ = false;
    (void)host::remove_file(path_);  // never a folder that took the name meanwhile
}

Expected<void> PartFile::move_to(const std::filesystem::path& target) const {
    if (durability_ == Durability::synced) return host::move_durably(path_, target);
    return host::move_entry(path_, target);
}

}  // namespace hadrel
