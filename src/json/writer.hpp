#pragma once
// Writes JSON in one of two layouts: pretty (two blanks of indentation per level, ": " after keys,
// empty containers as {} and [], no final line break) or compact (no whitespace at all).

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "json/value.hpp"

namespace hadrel::json {

enum class Layout { pretty, compact };

class Writer {
public:
    explicit Writer(Layout layout) : pretty_(layout == Layout::pretty) {}

    void null();
    void boolean(bool b);
    void u64(std::uint64_t n);
    void i64(std::int64_t n);
    void f32(float f);   // shortest text that reads back as the same float; NaN and infinities as null
    void f64(double d);  // likewise for doubles
    void string(std::string_view s);
    void value(const Value& v);

    void begin_object();
    void key(std::string_view k);
    void end_object();
    void begin_array();
    void end_array();

    const std::string& text() const { return out_; }
    std::string take() { return std::move(out_); }

private:
    struct Frame {
        bool has_items = false;
    };
    void before_value();
    void line_break(std::size_t level);
    void close(char bracket);

    std::string out_;
    bool pretty_;
    bool after_key_ = false;
    std::vector<Frame> stack_;
};

// The escaped string with its quotes, as both layouts write it.
void append_quoted(std::string& out, std::string_view s);

}  // namespace hadrel::json
