#pragma once
// Calendar time in the user's time zone.

#include <ctime>

namespace hadrel::host {

// The broken-down local time of `when` (all zero when the system cannot convert it).
std::tm local_time(std::time_t when);

}  // namespace hadrel::host
