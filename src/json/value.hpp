#pragma once
// A parsed JSON value. Used where a value must be held whole before it is read as a record: the
// arguments of a command call and the two-form values. Integers stay apart from floating-point
// numbers; object members keep their document order (and, where the parser was asked to keep
// them, their duplicates).

#include <cstdint>
#include <string>
#include <utility>
#include <variant>
#include <vector>

namespace hadrel::json {

struct Value;
using Array = std::vector<Value>;
using Member = std::pair<std::string, Value>;
using Object = std::vector<Member>;

struct Value {
    std::variant<std::monostate, bool, std::uint64_t, std::int64_t, double, std::string, Array, Object> data;

    Value() = default;
    Value(std::nullptr_t) {}
    Value(bool b) : data(b) {}
    Value(std::uint64_t n) : data(n) {}
    Value(std::int64_t n) : data(n) {}
    Value(double d) : data(d) {}
    Value(std::string s) : data(std::move(s)) {}
    Value(const char* s) : data(std::string(s)) {}
    Value(Array a) : data(std::move(a)) {}
    Value(Object o) : data(std::move(o)) {}

    bool is_null() const { return data.index() == 0; }
    const std::string* as_string() const { return std::get_if<std::string>(&data); }
    const Array* as_array() const { return std::get_if<Array>(&data); }
    const Object* as_object() const { return std::get_if<Object>(&data); }
    // The member's value, or nullptr; with duplicates the last one counts.
    const Value* find(std::string_view key) const;

    friend bool operator==(const Value&, const Value&) = default;
};

}  // namespace hadrel::json
