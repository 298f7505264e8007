#pragma once
// The folder id of a new instance, made from its display name.

#include <string>
#include <string_view>

namespace hadrel {

// One character for each character of the name: letters (Alphabetic) and numbers (Nd, Nl, No) and
// "-" stay, every other character becomes "_". So the id holds no separator and is never "." or
// "..", whatever the name; it is empty only for an empty name. A Windows device name (CON, NUL,
// COM1, LPT¹, ... in any case) gets a "_" appended, on every system, so the id is the same
// everywhere and never names a device.
std::string instance_dir_name(std::string_view name);

// The loader of every new instance: "vanilla".
std::string default_loader();

}  // namespace hadrel
