#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace hadrel {

// The path below the java folder that an archive entry's name stands for, one name per segment:
// "\" counts as "/", and empty, ".", ".." segments and segments holding ":" (drives, streams) are
// dropped, never applied, so no entry can land outside the folder. Empty when nothing remains, and
// when the name's last component is not a plain file name (last_plain_component: "bin/CON.dll"
// would open a device on Windows, "bin/java.exe:stream" a stream or the folder "bin" as a file):
// such an entry is skipped.
std::vector<std::string> jdk_entry_segments(std::string_view name);

}  // namespace hadrel
