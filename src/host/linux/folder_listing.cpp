#include "host/folder_listing.hpp"

namespace hadrel::host {

Expected<FolderListing> list_folder(const std::filesystem::path& folder) {
    std::error_code ec;
    std::filesystem::directory_iterator it(folder, ec);
    if (ec) return std::unexpected(launcher_error_from_io(ec));
    FolderListing listing;
    for (const std::filesystem::directory_iterator end; it != end;) {
        listing.entries.push_back(*it);
        it.increment(ec);
        if (ec) {
            listing.error = ec;
            break;
        }
    }
    return listing;
}

}  // namespace hadrel::host
