#pragma once
// Which system the tests run on. A case that only one system can run stays in both builds and
// skips on the other with its reason, so a run on either system lists what it left out:
//
//     if (on_windows()) GTEST_SKIP() << "no file-size cap on Windows";

#include "host/platform.hpp"

namespace hadrel::testing {

inline bool on_windows() {
    return host::current_platform().os_name == host::kWindows.os_name;
}

// Reasons several tests skip for.
inline constexpr const char* kPlantsALink =
    "the test plants a link: on Windows that needs a privilege a test does not have (mingw's "
    "create_symlink is not implemented, and Wine reports a link made but makes none)";
inline constexpr const char* kNeedsTheMachinesJava =
    "the test needs the machine's Java: the Wine prefix has none, and the stand-in JDK's bin/java is a "
    "shell script";

}  // namespace hadrel::testing
