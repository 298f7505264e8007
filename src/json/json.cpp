/*
 * Parses one value with a Reader, then requires that only whitespace remains; either fault is
 * returned unchanged.
 */
#include "json/json.hpp"

namespace hadrel::json {

Result<Value> parse_value(std::string_view input, bool keep_duplicates) {
    Reader r(input);
    auto v = r.parse_any(keep_duplicates);
    if (!v) return v;
    if (auto st = r.end_document(); !st) return std::unexpected(std::move(st).error());
    return v;
}

}  // namespace hadrel::json
