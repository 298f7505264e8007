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

}  // namespace hadrel::testing
