#pragma once
// A library whose record carries no SHA-1 would be fetched unchecked and then run by the JVM. Its
// Maven repository publishes the digest beside the file as "{url}.sha1"; that digest is used
// instead, and without it the library is not downloaded at all. Once a file has been verified
// against a fetched digest, the digest is kept beside it as "{file}.sha1", so that a later launch
// that finds the file in place needs no request for it.

#include <cstddef>
#include <filesystem>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "app/app_handle.hpp"
#include "base/error.hpp"
#include "download/downloader.hpp"
#include "download/progress.hpp"
#include "net/http_client.hpp"

namespace hadrel {

// An item of a download list whose digest is to come from its repository.
struct UnverifiedLibrary {
    std::size_t item;     // index into the download list
    std::string library;  // the library's name, for error texts
};

// The digest of a ".sha1" file: its first 40 characters after leading blanks, when all are
// hexadecimal digits ("<digest>" or "<digest>  <file name>").
std::optional<std::string> parse_companion_sha1(std::string_view body);

// Where the digest of a verified file is kept: "{file}.sha1" beside it.
std::filesystem::path kept_sha1_path(const std::filesystem::path& file);

// Fills the `sha1` of each listed item: from the digest kept beside its file when the file is
// there and matches it, else from "{url}.sha1", up to 8 requests at a time, counted by the tracker
// in the phase "download". Returns the items whose digest was fetched. A request that fails, or a
// body that holds no digest, is "NETWORK_ERROR" "{library}: {client's text}" and stops the other
// requests; a cancel of the tracker ends them all with "CANCELLED".
Expected<std::vector<std::size_t>> fetch_companion_sha1(std::span<DownloadItem> items,
                                                        std::span<const UnverifiedLibrary> unverified,
                                                        const net::HttpClient& client, ProgressTracker& tracker);

// Keeps the digest of each listed (verified) item beside its file. A digest that cannot be written
// is left out: the next launch fetches it again.
void keep_companion_sha1(std::span<const DownloadItem> items, std::span<const std::size_t> fetched);

// The whole sequence for a list with unverified items: their digests fetched (fetch_companion_sha1,
// which fills their `sha1` in `items`), every item downloaded and checked (download_files, in the
// phase "download"), and then the fetched digests kept beside their files. The first failure ends
// it; nothing is kept before all the downloads succeeded.
Expected<void> download_verified(std::span<DownloadItem> items, std::span<const UnverifiedLibrary> unverified,
                                 const AppHandle& app, const net::HttpClient& client, ProgressTracker& tracker);

}  // namespace hadrel
