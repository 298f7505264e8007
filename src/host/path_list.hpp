#pragma once
// The folder list of a PATH-like variable, as the platform reads it.

#include <string>
#include <string_view>
#include <vector>

#include "host/platform.hpp"

namespace hadrel::host {

// Cut at the platform's separator. On Windows a separator inside double quotes does not cut, and
// the quotes themselves are dropped. Every piece is an entry, empty ones included, so an empty
// value is one empty entry.
std::vector<std::string> split_path_list(std::string_view value, const TargetPlatform& platform);

}  // namespace hadrel::host
