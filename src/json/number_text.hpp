#pragma once
// Shortest round-trip decimal text of floating-point numbers, always in plain (non-exponent)
// notation, with ".0" added to whole values: 100.0, 0.0, -0.0, 33.333336.

#include <string>

namespace hadrel::json {

std::string shortest_decimal(double value);
std::string shortest_decimal(float value);

}  // namespace hadrel::json
