#pragma once
// Which versions the page offers for an instance: releases from 1.21 up to 26.4, newest first.

#include <cstdint>
#include <span>
#include <string_view>
#include <vector>

#include "versions/manifest.hpp"

namespace hadrel {

// The numbers between the dots of a version id, in order. A piece that is not an unsigned 32-bit
// decimal number (an optional single '+', then digits) is skipped, and the pieces after it still
// count: "1.x.21" gives 1 and 21, "1.21-pre1" gives only 1.
std::vector<std::uint32_t> split_version_numbers(std::string_view id);

// A "release" (exactly) whose first two numbers lie from 1.21 to 26.4 and whose id is a plain file
// name.
bool is_supported_release(const VersionSummary& entry);

// Newest first by releaseTime, compared as bytes; equal times keep their order.
void sort_version_summaries(std::vector<VersionSummary>& list);

// The list_versions reply: the supported releases of the manifest, sorted.
std::vector<VersionSummary> supported_releases(const VersionManifest& manifest);

}  // namespace hadrel
