#pragma once
// The asset objects of a version, from its asset index: one download per object file, stored
// and fetched under its hash.

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "base/error.hpp"
#include "download/downloader.hpp"
#include "versions/loader_profile.hpp"

namespace hadrel {

// One item per object file, labelled with the object's name. Objects whose hash is shorter than
// two characters or holds anything but hexadecimal digits are skipped. Names that share a hash
// share one file, which is listed once (under the first name), so two transfers never write the
// same ".part". `asset_store` is the store's base address; an object is at "/{hh}/{hash}" below it.
// Each skipped object adds a log text naming it and its hash to `skipped`, when given.
std::vector<DownloadItem> build_asset_list(const AssetIndex& index, const std::filesystem::path& objects_dir,
                                           std::string_view asset_store,
                                           std::vector<std::string>* skipped = nullptr);

// The asset index file read whole ("IO_ERROR") and decoded ("PARSE_ERROR"), then its list.
Expected<std::vector<DownloadItem>> read_asset_list(const std::filesystem::path& index_file,
                                                    const std::filesystem::path& objects_dir,
                                                    std::string_view asset_store,
                                                    std::vector<std::string>* skipped = nullptr);

}  // namespace hadrel
