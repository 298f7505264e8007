#pragma once

// The call lines the host tests send.

#include <fmt/format.h>

#include <string>
#include <string_view>

#include "support/launch_services.hpp"

namespace hadrel::testing {

inline std::string call(int id, std::string_view cmd, std::string_view args) {
    return fmt::format(R"({{"id":{},"cmd":"{}","args":{}}})", id, cmd, args);
}

// Play on the test's instance.
inline std::string launch_call(int id) {
    return call(id, "launch_game", fmt::format(R"({{"instanceId":"{}"}})", kInstanceId));
}

inline std::string cancel_call(int id) { return call(id, "cancel_launch", "{}"); }

}  // namespace hadrel::testing
