#pragma once
// How the fault texts name what stood in the document ("the found part") and the texts themselves.

#include <cstdint>
#include <string>
#include <string_view>

#include "json/value.hpp"

namespace hadrel::json {

std::string found_null();
std::string found_bool(bool b);
std::string found_unsigned(std::uint64_t n);
std::string found_signed(std::int64_t n);
std::string found_float(double d);
std::string found_string(std::string_view s);
std::string found_sequence();
std::string found_map();
std::string found_value(const Value& v);

std::string invalid_type_text(std::string_view found, std::string_view expected);
std::string invalid_value_text(std::string_view found, std::string_view expected);
std::string invalid_length_text(std::size_t n, std::string_view expected);
std::string missing_field_text(std::string_view key);
std::string duplicate_field_text(std::string_view key);
std::string no_form_text(std::string_view type_name);

}  // namespace hadrel::json
