#pragma once
// The byte-level pull reader under every record read: one pass over a whole document, tracking
// where it stands so that a fault can be reported with its line and column. The record, list and
// map readers in codec.hpp are built from these steps.

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>

#include "json/json_error.hpp"
#include "json/value.hpp"

namespace hadrel::json {

template <class T>
using Result = std::expected<T, JsonError>;
using Status = std::expected<void, JsonError>;

#define HADREL_JSON_TRY(expr)                                                       \
    do {                                                                            \
        if (auto hadrel_json_r_ = (expr); !hadrel_json_r_)                          \
            return std::unexpected(std::move(hadrel_json_r_).error());              \
    } while (0)

// The first failure of the two; a later step still runs after a failed one (as a closing bracket
// is still looked for after a failed record) but never replaces its failure.
inline Status first_failure(Status a, Status b) { return a ? b : a; }

struct Number {
    enum class Kind { unsigned_int, signed_int, floating } kind = Kind::unsigned_int;
    std::uint64_t u = 0;
    std::int64_t i = 0;
    double f = 0;
};

class Reader {
public:
    explicit Reader(std::string_view input) : in_(input) {}

    // Skips blanks, tabs, line feeds and carriage returns; the next byte, not taken.
    std::optional<unsigned char> skip_ws();
    std::optional<unsigned char> peek() const {
        if (pos_ < in_.size()) return static_cast<unsigned char>(in_[pos_]);
        return std::nullopt;
    }
    unsigned char peek_or_null() const { return peek().value_or(0); }
    void eat() { ++pos_; }
    std::optional<unsigned char> next() {
        auto c = peek();
        if (c) ++pos_;
        return c;
    }

    // A fault positioned after the bytes taken so far.
    JsonError error(std::string text) const;
    // A fault positioned after the byte looked at (but not taken).
    JsonError peek_error(std::string text) const;
    // Gives a fault that has no position yet the current one.
    JsonError fix(JsonError e) const;

    // Nesting of read arrays and objects: at most 127 open at one time.
    Status enter();
    void leave() { ++depth_; }

    Status parse_ident(std::string_view rest);
    // After the minus sign (taken) of a negative number, or at the first digit of a positive one.
    Result<Number> parse_number(bool positive);
    // After the opening quote (taken); escapes decoded, UTF-8 checked.
    Result<std::string> parse_string();
    Status parse_object_colon();

    // Element and member steps of arrays and objects whose opening bracket was taken.
    Result<bool> next_element(bool& first);
    Result<std::optional<std::string>> next_key(bool& first);
    Status end_seq();
    Status end_map();
    Status end_document();

    // Reads a value of any kind whole. keep_duplicates: object members given twice stay twice.
    Result<Value> parse_any(bool keep_duplicates);
    // Checks a value's syntax only, without recursion and without the nesting limit.
    Status ignore_value();

    // The fault for a value of the wrong kind at the current position: the value is read far
    // enough to be named ("integer `5`", "string \"x\"", ...).
    JsonError peek_invalid_type(std::string_view expected);

private:
    JsonError at(std::size_t index, std::string text) const;
    Status parse_escape(std::string& out);
    Status parse_unicode_escape(std::string& out);
    Result<std::uint16_t> decode_hex_escape();
    Status ignore_string();
    Status ignore_key_and_colon();
    struct NumberText {
        std::string_view text;
        bool is_float;
    };
    Result<NumberText> scan_number();

    std::string_view in_;
    std::size_t pos_ = 0;
    int depth_ = 128;
};

}  // namespace hadrel::json
