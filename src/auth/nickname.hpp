#pragma once
// The rule for player names that the program stores.

#include <string>
#include <string_view>

#include "base/error.hpp"

namespace hadrel {

// Trims Unicode White_Space from both ends, then asks for 3 to 16 code points, then for ASCII
// letters, digits, "_" and "-" only (length first). Gives the trimmed name or "INVALID_NICKNAME".
Expected<std::string> validate_nickname(std::string_view name);

}  // namespace hadrel
