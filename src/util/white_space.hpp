#pragma once
// Unicode White_Space (not just ASCII blanks) for the texts the launch splits and trims: the
// user's JVM options, the access token, old-style game argument texts and game output lines.
// Bytes that are not UTF-8 count as ordinary characters.

#include <string_view>
#include <vector>

namespace hadrel {

std::string_view trim_white_space(std::string_view text);

// The pieces between runs of white space; never an empty piece.
std::vector<std::string_view> split_white_space(std::string_view text);

}  // namespace hadrel
