#pragma once
// A record from a JSON snippet, for tests that build their inputs from the vendor's shapes.

#include <gtest/gtest.h>

#include <string_view>

#include "json/json.hpp"

namespace hadrel::testing {

template <class T>
T record_from_json(std::string_view text) {
    auto read = json::read_document<T>(text);
    if (!read) ADD_FAILURE() << "bad fixture: " << read.error().display() << "\n" << text;
    return read ? std::move(*read) : T{};
}

}  // namespace hadrel::testing
