#pragma once
// A failed read of a JSON document or argument value: the fault text and where it happened.

#include <cstddef>
#include <string>

#include "base/error.hpp"

namespace hadrel::json {

struct JsonError {
    std::string text;
    std::size_t line = 0;  // 0: no position (argument values, two-form values at top level)
    std::size_t column = 0;

    // "{text} at line {line} column {column}", or the text alone when there is no position.
    std::string display() const;
};

}  // namespace hadrel::json

namespace hadrel {

// "PARSE_ERROR" with the error's display text.
LauncherError launcher_error_from_json(const json::JsonError& e);

// The error value as a command answers it: {"code":"...","message":"..."}, compact, code first.
std::string serialize_launcher_error(const LauncherError& e);

}  // namespace hadrel
