#include "json/writer.hpp"

#include <cmath>
#include <fmt/format.h>

#include "json/number_text.hpp"

namespace hadrel::json {

void append_quoted(std::string& out, std::string_view s) {
    static constexpr char kHex[] = "0123456789abcdef";
    out.push_back('"');
    for (char ch : s) {
        const auto c = static_cast<unsigned char>(ch);
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\t': out += "\\t"; break;
            case '\n': out += "\\n"; break;
            case '\f': out += "\\f"; break;
            case '\r': out += "\\r"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out.push_back(kHex[c >> 4]);
                    out.push_back(kHex[c & 0xF]);
                } else {
                    out.push_back(ch);
                }
        }
    }
    out.push_back('"');
}

void Writer::line_break(std::size_t level) {
    out_.push_back('\n');
    out_.append(level * 2, ' ');
}

void Writer::before_value() {
    if (after_key_) {
        after_key_ = false;
        return;
    }
    if (stack_.empty()) return;
    Frame& frame = stack_.back();
    if (frame.has_items) out_.push_back(',');
    frame.has_items = true;
    if (pretty_) line_break(stack_.size());
}

void Writer::null() {
    before_value();
    out_ += "null";
}
void Writer::boolean(bool b) {
    before_value();
    out_ += b ? "true" : "false";
}
void Writer::u64(std::uint64_t n) {
    before_value();
    fmt::format_to(std::back_inserter(out_), "{}", n);
}
void Writer::i64(std::int64_t n) {
    before_value();
    fmt::format_to(std::back_inserter(out_), "{}", n);
}
void Writer::f32(float f) {
    before_value();
    out_ += std::isfinite(f) ? shortest_decimal(f) : "null";
}
void Writer::f64(double d) {
    before_value();
    out_ += std::isfinite(d) ? shortest_decimal(d) : "null";
}
void Writer::string(std::string_view s) {
    before_value();
    append_quoted(out_, s);
}

void Writer::begin_object() {
    before_value();
    out_.push_back('{');
    stack_.push_back({});
}
void Writer::begin_array() {
    before_value();
    out_.push_back('[');
    stack_.push_back({});
}
void Writer::key(std::string_view k) {
    Frame& frame = stack_.back();
    if (frame.has_items) out_.push_back(',');
    frame.has_items = true;
    if (pretty_) line_break(stack_.size());
    append_quoted(out_, k);
    out_ += pretty_ ? ": " : ":";
    after_key_ = true;
}
void Writer::close(char bracket) {
    const bool had_items = stack_.back().has_items;
    stack_.pop_back();
    if (pretty_ && had_items) line_break(stack_.size());
    out_.push_back(bracket);
}
void Writer::end_object() { close('}'); }
void Writer::end_array() { close(']'); }

void Writer::value(const Value& v) {
    struct Visitor {
        Writer& w;
        void operator()(std::monostate) const { w.null(); }
        void operator()(bool b) const { w.boolean(b); }
        void operator()(std::uint64_t n) const { w.u64(n); }
        void operator()(std::int64_t n) const { w.i64(n); }
        void operator()(double d) const { w.f64(d); }
        void operator()(const std::string& s) const { w.string(s); }
        void operator()(const Array& a) const {
            w.begin_array();
            for (const auto& item : a) w.value(item);
            w.end_array();
        }
        void operator()(const Object& o) const {
            w.begin_object();
            for (const auto& [k, item] : o) {
                w.key(k);
                w.value(item);
            }
            w.end_object();
        }
    };
    std::visit(Visitor{*this}, v.data);
}

}  // namespace hadrel::json
