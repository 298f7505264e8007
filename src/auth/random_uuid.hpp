#pragma once
// Random version-4 uuids (RFC 4122) in their hyphenated lower-case text form.

#include <array>
#include <cstdint>
#include <string>

#include "base/error.hpp"

namespace hadrel {

// The text of 16 random bytes with the version and variant bits set:
// "xxxxxxxx-xxxx-4xxx-Nxxx-xxxxxxxxxxxx", N one of 8, 9, a, b.
std::string uuid_v4_text(std::array<std::uint8_t, 16> bytes);

// A new uuid from the operating system's random source; "IO_ERROR" when the source fails (there
// is no weaker fallback: offline saves are keyed on the player's uuid).
Expected<std::string> new_random_uuid();

}  // namespace hadrel
