#include "json/json_error.hpp"

#include <fmt/format.h>

namespace hadrel::json {

std::string JsonError::display() const {
    if (line == 0) return text;
    return fmt::format("{} at line {} column {}", text, line, column);
}

}  // namespace hadrel::json
