#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hadrel {

// The path below the java folder that an archive entry's name stands for, one name per segment,
// read by Windows rules ("\" counts as "/"; empty and "." segments are no segments). Empty when
// the name is no safe relative path (is_safe_relative_path: a root, a drive or share, a ":", a
// ".." or a segment that is no plain file name, such as "CON" or "..."): such an entry is skipped,
// as the natives skip theirs, so no entry can land outside the folder or open a device or stream.
std::vector<std::string> jdk_entry_segments(std::string_view name);

}  // namespace hadrel
