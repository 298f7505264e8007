/*
 * Renders read faults with or without their position, and turns them into launcher errors or into
 * the compact error object a command answers with.
 */
#include "json/json_error.hpp"

#include <fmt/format.h>

#include "json/writer.hpp"

namespace hadrel::json {

std::string JsonError::display() const {
    if (line == 0) return text;
    return fmt::format("{} at line {} column {}", text, line, column);
}

}  // namespace hadrel::json

namespace hadrel {

LauncherError launcher_error_from_json(const json::JsonError& e) {
    return LauncherError{ErrorCode::parse_error, e.display()};
}

std::string serialize_launcher_error(const LauncherError& e) {
    json::Writer w(json::Layout::compact);
    w.begin_object();
    w.key("code");
    w.string(error_code_name(e.code));
    w.key("message");
    w.string(e.message);
    w.end_object();
    return w.take();
}

}  // namespace hadrel
