#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hadrel {

// The path below the java folder that an archive entry's name stands for, one name per segment:
// "\" counts as "/", and empty, ".", ".." segments and segments holding ":" (drives, streams) are
// dropped, never applied, so no entry can land outside the folder. Empty when nothing remains.
std::vector<std::string> jdk_entry_segments(std::string_view name);

}  // namespace hadrel
