#pragma once
// What a reader made of a text, as one string for table tests: "ok " and the compact JSON of the
// record read, or the failure's display text.

#include <string>
#include <string_view>

#include "json/json.hpp"

namespace hadrel::testing {

// A whole document read with a reader of one record (`json::read_value<Rule>`, ...).
template <class ReadFn>
std::string nested_outcome(ReadFn read, std::string_view input) {
    json::Reader r(input);
    auto value = read(r);
    if (!value) return value.error().display();
    if (auto end = r.end_document(); !end) return end.error().display();
    return "ok " + json::write_compact(*value);
}

// A whole document read with a document reader (`read_version_details`, ...).
template <class ReadFn>
std::string document_outcome(ReadFn read, std::string_view input) {
    auto value = read(input);
    if (!value) return value.error().display();
    return "ok " + json::write_compact(*value);
}

}  // namespace hadrel::testing
