/*
 * Implements the Reader as one forward pass over a borrowed view, where pos_ is the only cursor
 * and a fault's line and column are worked out afterwards from the bytes before it. parse_any
 * builds whole values recursively, bounded by depth_ through enter and leave, while ignore_value
 * checks syntax with an explicit stack of awaited closers. Numbers are scanned once and then
 * classified as unsigned, signed or floating. Strings are copied in runs between escapes and
 * checked as UTF-8 when they close. Object members given twice are merged through MemberIndex
 * unless the caller keeps duplicates.
 */
#include "json/reader.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <optional>
#include <unordered_map>
#include <vector>

#include "json/found.hpp"
#include "util/ascii.hpp"
#include "util/utf8.hpp"

namespace hadrel::json {
namespace {

// Fault texts shared by several steps, so that an early end reads alike wherever it is found.
constexpr const char* kEofValue = "EOF while parsing a value";
constexpr const char* kEofList = "EOF while parsing a list";
constexpr const char* kEofObject = "EOF while parsing an object";
constexpr const char* kEofString = "EOF while parsing a string";
constexpr const char* kInvalidNumber = "invalid number";

// Value of one hexadecimal digit in either case, or -1 for any other byte so that callers can
// tell.
int hex_digit(unsigned char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Encodes a code point as one to four UTF-8 bytes; e.g. 0xE9 is below 0x800, so it becomes 0xC3
// 0xA9.
void push_utf8(std::string& out, std::uint32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

// Whether a decimal text whose conversion left the double range lies above it (true) or below.
bool beyond_largest(std::string_view text) {
    // Only the exponent's magnitude is kept; the clamp at 2^40 keeps a very long exponent from
    // overflowing the accumulator.
    long long exponent = 0;
    const auto e = text.find_first_of("eE");
    if (e != std::string_view::npos) {
        std::string_view exp_text = text.substr(e + 1);
        bool negative = false;
        if (!exp_text.empty() && (exp_text.front() == '+' || exp_text.front() == '-')) {
            negative = exp_text.front() == '-';
            exp_text.remove_prefix(1);
        }
        for (char c : exp_text) {
            exponent = std::min<long long>(exponent * 10 + (c - '0'), 1LL << 40);
        }
        if (negative) exponent = -exponent;
    }
    // Decimal exponent of the first significant digit.
    const std::string_view mantissa = text.substr(0, e);
    const auto point = mantissa.find('.');
    const long long int_digits = static_cast<long long>(point == std::string_view::npos ? mantissa.size() : point);
    const auto first = mantissa.find_first_of("123456789");
    // lead is the power of ten of the first nonzero digit; a mantissa with no such digit is zero,
    // which counts as below.
    long long lead = 0;
    if (first == std::string_view::npos) return false;
    if (point == std::string_view::npos || static_cast<long long>(first) < int_digits)
        lead = int_digits - static_cast<long long>(first) - 1;
    else
        lead = -(static_cast<long long>(first) - int_digits);
    // E.g. "123.4e5" has lead 2 and exponent 5, so 7 >= 0 means above; "0.0012e-400" has lead -3,
    // so it is below.
    return lead + exponent >= 0;
}

// Finds an object's earlier member by key without comparing each new key with all earlier ones: a
// short object is searched in place, a long one through a hash index built once it grows long.
class MemberIndex {
public:
    // Before the index exists the search is linear; afterwards one hash lookup gives the member's
    // position. The pointer is taken fresh from members, so members may only grow at the end.
    Member* find(Object& members, std::string_view key) {
        if (!positions_) {
            for (Member& m : members)
                if (m.first == key) return &m;
            return nullptr;
        }
        const auto it = positions_->find(std::string(key));
        return it == positions_->end() ? nullptr : &members[it->second];
    }

    // Records that the member at `position` (not yet added to `members`) will carry `key`.
    void add(const Object& members, std::size_t position, std::string_view key) {
        // Below kShortObject members nothing is recorded; the add that finds 16 members builds the
        // index from all of them at once, and each later key is then added singly.
        if (!positions_) {
            if (members.size() < kShortObject) return;
            positions_.emplace();
            for (std::size_t i = 0; i < members.size(); ++i) positions_->emplace(members[i].first, i);
        }
        positions_->emplace(std::string(key), position);
    }

private:
    static constexpr std::size_t kShortObject = 16;
    // Empty until the object first reaches kShortObject members; find relies on this to choose the
    // linear search.
    std::optional<std::unordered_map<std::string, std::size_t>> positions_;
};

}  // namespace

std::optional<unsigned char> Reader::skip_ws() {
    while (pos_ < in_.size()) {
        const char c = in_[pos_];
        if (c != ' ' && c != '\n' && c != '\t' && c != '\r') return static_cast<unsigned char>(c);
        ++pos_;
    }
    return std::nullopt;
}

JsonError Reader::at(std::size_t index, std::string text) const {
    const std::string_view before = in_.substr(0, index);
    const auto last_lf = before.rfind('\n');
    const std::size_t line_start = last_lf == std::string_view::npos ? 0 : last_lf + 1;
    const auto lines = static_cast<std::size_t>(std::count(before.begin(), before.begin() + line_start, '\n'));
    return JsonError{std::move(text), lines + 1, index - line_start};
}

JsonError Reader::error(std::string text) const { return at(pos_, std::move(text)); }

// Clamped to the input size, so a fault at the end of input points just past the last byte.
JsonError Reader::peek_error(std::string text) const {
    return at(std::min(in_.size(), pos_ + 1), std::move(text));
}

JsonError Reader::fix(JsonError e) const {
    if (e.line != 0) return e;
    return at(pos_, std::move(e.text));
}

// depth_ starts at 128 and each opened container lowers it; reaching 0 fails, so at most 127 can
// be open. Every successful enter must be matched by leave, on failure paths too.
Status Reader::enter() {
    if (--depth_ == 0) return std::unexpected(peek_error("recursion limit exceeded"));
    return {};
}

// Takes each expected byte in turn; a wrong byte is reported after itself, and the end of input
// gives the EOF text.
Status Reader::parse_ident(std::string_view rest) {
    for (char expected : rest) {
        auto c = next();
        if (!c) return std::unexpected(error(kEofValue));
        if (*c != static_cast<unsigned char>(expected)) return std::unexpected(error("expected ident"));
    }
    return {};
}

// Consumes the longest run fitting the JSON number grammar without converting it, and returns a
// view into the input. A leading zero followed by another digit is refused, so "012" fails while
// "0.12" passes.
Result<Reader::NumberText> Reader::scan_number() {
    const std::size_t start = pos_;
    auto first = next();
    if (!first) return std::unexpected(error(kEofValue));
    if (*first == '0') {
        if (is_ascii_digit(peek_or_null())) return std::unexpected(peek_error(kInvalidNumber));
    } else if (is_ascii_digit(*first)) {
        while (is_ascii_digit(peek_or_null())) eat();
    } else {
        return std::unexpected(error(kInvalidNumber));
    }
    bool is_float = false;
    if (peek_or_null() == '.') {
        eat();
        bool any = false;
        while (is_ascii_digit(peek_or_null())) {
            eat();
            any = true;
        }
        // A dot needs at least one digit after it: "1." at the end of input gives the EOF text,
        // while "1.x" gives the invalid-number text.
        if (!any) return std::unexpected(peek_error(peek() ? kInvalidNumber : kEofValue));
        is_float = true;
    }
    if (const auto c = peek_or_null(); c == 'e' || c == 'E') {
        eat();
        // The exponent's sign is optional, but at least one digit must follow, so "1e+" fails.
        if (const auto s = peek_or_null(); s == '+' || s == '-') eat();
        auto d = next();
        if (!d) return std::unexpected(error(kEofValue));
        if (!is_ascii_digit(*d)) return std::unexpected(error(kInvalidNumber));
        while (is_ascii_digit(peek_or_null())) eat();
        is_float = true;
    }
    return NumberText{in_.substr(start, pos_ - start), is_float};
}

// An integer without fraction or exponent is converted exactly; if that conversion overflows, or a
// negative magnitude fits no int64, the same text is read again as a double. E.g.
// "18446744073709551616" becomes a floating value.
Result<Number> Reader::parse_number(bool positive) {
    auto scanned = scan_number();
    if (!scanned) return std::unexpected(std::move(scanned).error());
    const std::string_view text = scanned->text;
    Number n;
    if (!scanned->is_float) {
        std::uint64_t magnitude = 0;
        const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), magnitude);
        if (ec == std::errc{} && ptr == text.data() + text.size()) {
            if (positive) {
                n.kind = Number::Kind::unsigned_int;
                n.u = magnitude;
                return n;
            }
            // -0 and magnitudes below the signed 64-bit range are floating-point numbers.
            constexpr std::uint64_t kMinMagnitude = std::uint64_t{1} << 63;
            if (magnitude != 0 && magnitude <= kMinMagnitude) {
                n.kind = Number::Kind::signed_int;
                // The magnitude 2^63 cannot be negated within int64, so "-9223372036854775808" is
                // given the minimum directly.
                n.i = magnitude == kMinMagnitude ? std::numeric_limits<std::int64_t>::min()
                                                 : -static_cast<std::int64_t>(magnitude);
                return n;
            }
        }
    }
    // The scanned text never holds the minus sign, which was taken before the call; the sign is
    // applied afterwards, so "-0" yields negative zero.
    double value = 0;
    const auto [ptr, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // An out-of-range result may lie above or below the double range; beyond_largest decides
    // which. Above is a fault, while below reads as zero.
    if (ec == std::errc::result_out_of_range) {
        if (beyond_largest(text)) return std::unexpected(error("number out of range"));
        value = 0;
    }
    n.kind = Number::Kind::floating;
    n.f = positive ? value : -value;
    return n;
}

// Four bytes are needed; with fewer, the cursor moves to the end so that the EOF fault points
// there. All four are taken even when one is not hex, so the fault is reported after them.
Result<std::uint16_t> Reader::decode_hex_escape() {
    if (in_.size() - pos_ < 4) {
        pos_ = in_.size();
        return std::unexpected(error(kEofString));
    }
    int value = 0;
    bool ok = true;
    for (int k = 0; k < 4; ++k) {
        const int d = hex_digit(static_cast<unsigned char>(in_[pos_ + static_cast<std::size_t>(k)]));
        if (d < 0) ok = false;
        value = value * 16 + (d < 0 ? 0 : d);
    }
    pos_ += 4;
    if (!ok) return std::unexpected(error("invalid escape"));
    return static_cast<std::uint16_t>(value);
}

Status Reader::parse_unicode_escape(std::string& out) {
    auto first = decode_hex_escape();
    if (!first) return std::unexpected(std::move(first).error());
    const std::uint16_t n = *first;
    if (n >= 0xDC00 && n <= 0xDFFF) return std::unexpected(error("lone leading surrogate in hex escape"));
    if (n < 0xD800 || n > 0xDBFF) {
        push_utf8(out, n);
        return {};
    }
    // The next two bytes must be exactly a backslash and then u; each is taken before the
    // comparison, so the fault points after the wrong byte.
    for (char expected : {'\\', 'u'}) {
        auto c = peek();
        if (!c) return std::unexpected(error(kEofString));
        eat();
        if (*c != static_cast<unsigned char>(expected))
            return std::unexpected(error("unexpected end of hex escape"));
    }
    auto second = decode_hex_escape();
    if (!second) return std::unexpected(std::move(second).error());
    const std::uint16_t n2 = *second;
    if (n2 < 0xDC00 || n2 > 0xDFFF) return std::unexpected(error("lone leading surrogate in hex escape"));
    push_utf8(out, ((static_cast<std::uint32_t>(n - 0xD800) << 10) | (n2 - 0xDC00u)) + 0x10000u);
    return {};
}

// Called with the backslash taken; the one-letter escapes map to their byte, and u goes on to the
// Unicode path.
Status Reader::parse_escape(std::string& out) {
    auto c = next();
    if (!c) return std::unexpected(error(kEofString));
    switch (*c) {
        case '"': out.push_back('"'); break;
        case '\\': out.push_back('\\'); break;
        case '/': out.push_back('/'); break;
        case 'b': out.push_back('\b'); break;
        case 'f': out.push_back('\f'); break;
        case 'n': out.push_back('\n'); break;
        case 'r': out.push_back('\r'); break;
        case 't': out.push_back('\t'); break;
        case 'u': return parse_unicode_escape(out);
        default: return std::unexpected(error("invalid escape"));
    }
    return {};
}

// Plain bytes are appended in one run at a time rather than byte by byte; start marks the
// beginning of the current run and moves past each escape.
Result<std::string> Reader::parse_string() {
    std::string out;
    std::size_t start = pos_;
    for (;;) {
        while (pos_ < in_.size()) {
            const auto c = static_cast<unsigned char>(in_[pos_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++pos_;
        }
        if (pos_ == in_.size()) return std::unexpected(error(kEofString));
        const auto c = static_cast<unsigned char>(in_[pos_]);
        if (c == '"') {
            out.append(in_.substr(start, pos_ - start));
            ++pos_;
            // UTF-8 is checked on the whole decoded text, so raw bytes and bytes produced by
            // escapes are judged together.
            if (!is_valid_utf8(out)) return std::unexpected(error("invalid unicode code point"));
            return out;
        }
        if (c == '\\') {
            out.append(in_.substr(start, pos_ - start));
            ++pos_;
            HADREL_JSON_TRY(parse_escape(out));
            start = pos_;
            continue;
        }
        // The control byte is taken first, so the fault is positioned after it.
        ++pos_;
        return std::unexpected(error("control character (\\u0000-\\u001F) found while parsing a string"));
    }
}

Status Reader::ignore_string() {
    for (;;) {
        while (pos_ < in_.size()) {
            const auto c = static_cast<unsigned char>(in_[pos_]);
            if (c == '"' || c == '\\' || c < 0x20) break;
            ++pos_;
        }
        if (pos_ == in_.size()) return std::unexpected(error(kEofString));
        const auto c = static_cast<unsigned char>(in_[pos_]);
        if (c == '"') {
            ++pos_;
            return {};
        }
        if (c != '\\')
            return std::unexpected(error("control character (\\u0000-\\u001F) found while parsing a string"));
        ++pos_;
        auto e = next();
        if (!e) return std::unexpected(error(kEofString));
        switch (*e) {
            case '"': case '\\': case '/': case 'b': case 'f': case 'n': case 'r': case 't': break;
            case 'u': {
                auto hex = decode_hex_escape();
                if (!hex) return std::unexpected(std::move(hex).error());
                break;
            }
            default: return std::unexpected(error("invalid escape"));
        }
    }
}

// The fault is placed on the byte looked at, which is the one where the colon was expected.
Status Reader::parse_object_colon() {
    auto c = skip_ws();
    if (!c) return std::unexpected(peek_error(kEofObject));
    if (*c != ':') return std::unexpected(peek_error("expected `:`"));
    eat();
    return {};
}

// Returns false at the closing bracket without taking it, leaving it for end_seq; first says
// whether a comma is needed. E.g. in "[1,]" the second call takes the comma, then sees ']' and
// reports a trailing comma.
Result<bool> Reader::next_element(bool& first) {
    auto c = skip_ws();
    if (!c) return std::unexpected(peek_error(kEofList));
    if (*c == ']') return false;
    if (*c == ',' && !first) {
        eat();
        c = skip_ws();
    } else if (first) {
        first = false;
    } else {
        return std::unexpected(peek_error("expected `,` or `]`"));
    }
    if (!c) return std::unexpected(peek_error(kEofValue));
    if (*c == ']') return std::unexpected(peek_error("trailing comma"));
    return true;
}

// Returns an empty optional at the closing brace (left for end_map), otherwise the decoded key
// with both quotes taken; the colon is left for the caller.
Result<std::optional<std::string>> Reader::next_key(bool& first) {
    auto c = skip_ws();
    if (!c) return std::unexpected(peek_error(kEofObject));
    if (*c == '}') return std::optional<std::string>{};
    if (*c == ',' && !first) {
        eat();
        c = skip_ws();
    } else if (first) {
        first = false;
    } else {
        return std::unexpected(peek_error("expected `,` or `}`"));
    }
    if (!c) return std::unexpected(peek_error(kEofValue));
    if (*c == '}') return std::unexpected(peek_error("trailing comma"));
    if (*c != '"') return std::unexpected(peek_error("key must be a string"));
    eat();
    auto key = parse_string();
    if (!key) return std::unexpected(std::move(key).error());
    return std::optional<std::string>(std::move(*key));
}

// A comma where the closer should be is named a trailing comma if ']' follows it, and trailing
// characters otherwise.
Status Reader::end_seq() {
    auto c = skip_ws();
    if (!c) return std::unexpected(peek_error(kEofList));
    if (*c == ']') {
        eat();
        return {};
    }
    if (*c == ',') {
        eat();
        auto d = skip_ws();
        return std::unexpected(peek_error(d && *d == ']' ? "trailing comma" : "trailing characters"));
    }
    return std::unexpected(peek_error("trailing characters"));
}

Status Reader::end_map() {
    auto c = skip_ws();
    if (!c) return std::unexpected(peek_error(kEofObject));
    if (*c == '}') {
        eat();
        return {};
    }
    return std::unexpected(peek_error(*c == ',' ? "trailing comma" : "trailing characters"));
}

// Succeeds only when nothing but whitespace is left after the value.
Status Reader::end_document() {
    if (skip_ws()) return std::unexpected(peek_error("trailing characters"));
    return {};
}

// Dispatches on the first non-blank byte; for literals the first letter is taken and parse_ident
// checks the rest.
Result<Value> Reader::parse_any(bool keep_duplicates) {
    auto c = skip_ws();
    if (!c) return std::unexpected(peek_error(kEofValue));
    switch (*c) {
        case 'n':
            eat();
            HADREL_JSON_TRY(parse_ident("ull"));
            return Value{};
        case 't':
            eat();
            HADREL_JSON_TRY(parse_ident("rue"));
            return Value{true};
        case 'f':
            eat();
            HADREL_JSON_TRY(parse_ident("alse"));
            return Value{false};
        case '"': {
            eat();
            auto s = parse_string();
            if (!s) return std::unexpected(std::move(s).error());
            return Value{std::move(*s)};
        }
        case '[': {
            HADREL_JSON_TRY(enter());
            eat();
            Array items;
            // The loop runs in a lambda so that every exit, success or failure, reaches end_seq
            // and leave below and restores the depth.
            Status st = [&]() -> Status {
                bool first = true;
                for (;;) {
                    auto more = next_element(first);
                    if (!more) return std::unexpected(std::move(more).error());
                    if (!*more) return {};
                    auto item = parse_any(keep_duplicates);
                    if (!item) return std::unexpected(std::move(item).error());
                    items.push_back(std::move(*item));
                }
            }();
            // end_seq runs even after a failed element, but first_failure keeps the earlier fault.
            st = first_failure(std::move(st), end_seq());
            leave();
            if (!st) return std::unexpected(fix(std::move(st).error()));
            return Value{std::move(items)};
        }
        case '{': {
            HADREL_JSON_TRY(enter());
            eat();
            Object members;
            MemberIndex index;
            Status st = [&]() -> Status {
                bool first = true;
                for (;;) {
                    auto key = next_key(first);
                    if (!key) return std::unexpected(std::move(key).error());
                    if (!*key) return {};
                    HADREL_JSON_TRY(parse_object_colon());
                    auto item = parse_any(keep_duplicates);
                    if (!item) return std::unexpected(std::move(item).error());
                    // Without keep_duplicates, a repeated key overwrites the earlier member's
                    // value where it stands. E.g. {"a":1,"b":2,"a":3} gives a=3 then b=2, in that
                    // order.
                    if (!keep_duplicates) {
                        if (Member* same = index.find(members, **key)) {
                            same->second = std::move(*item);
                            continue;
                        }
                        // The index is told before emplace_back, with the position the new member
                        // is about to take.
                        index.add(members, members.size(), **key);
                    }
                    members.emplace_back(std::move(**key), std::move(*item));
                }
            }();
            st = first_failure(std::move(st), end_map());
            leave();
            if (!st) return std::unexpected(fix(std::move(st).error()));
            return Value{std::move(members)};
        }
        default:
            break;
    }
    // The minus is taken here, so parse_number sees only digits; "-" alone then fails with the EOF
    // text, and "-x" as an invalid number.
    if (*c == '-' || is_ascii_digit(*c)) {
        const bool positive = *c != '-';
        if (!positive) eat();
        auto n = parse_number(positive);
        if (!n) return std::unexpected(std::move(n).error());
        switch (n->kind) {
            case Number::Kind::unsigned_int: return Value{n->u};
            case Number::Kind::signed_int: return Value{n->i};
            case Number::Kind::floating: return Value{n->f};
        }
    }
    // Reached for bytes that start no JSON value, such as ']' or a letter other than n, t or f.
    return std::unexpected(peek_error("expected value"));
}

// Used inside ignore_value: the key is checked but not decoded, then the colon is taken.
Status Reader::ignore_key_and_colon() {
    auto c = skip_ws();
    if (!c) return std::unexpected(peek_error(kEofObject));
    if (*c != '"') return std::unexpected(peek_error("key must be a string"));
    eat();
    HADREL_JSON_TRY(ignore_string());
    c = skip_ws();
    if (!c) return std::unexpected(peek_error(kEofObject));
    if (*c != ':') return std::unexpected(peek_error("expected `:`"));
    eat();
    return {};
}

// Walks nested containers with an explicit stack instead of recursion. Each outer turn reads one
// value or opens one container, and the inner loop then takes commas and closers until another
// value is due or the stack empties. E.g. in "[[1],2]", ']' is pushed twice, popped after 1, and
// popped again after 2.
Status Reader::ignore_value() {
    std::vector<char> open;  // the closing brackets still awaited
    for (;;) {
        // One value, or the opening of a container.
        auto c = skip_ws();
        if (!c) return std::unexpected(peek_error(kEofValue));
        bool opened = false;
        switch (*c) {
            case 'n': eat(); HADREL_JSON_TRY(parse_ident("ull")); break;
            case 't': eat(); HADREL_JSON_TRY(parse_ident("rue")); break;
            case 'f': eat(); HADREL_JSON_TRY(parse_ident("alse")); break;
            case '"': eat(); HADREL_JSON_TRY(ignore_string()); break;
            case '[':
            case '{': {
                const char closing = *c == '[' ? ']' : '}';
                eat();
                auto d = skip_ws();
                if (!d) return std::unexpected(peek_error(closing == ']' ? kEofList : kEofObject));
                // An empty container is closed at once and counts as a finished value, so nothing
                // is pushed.
                if (*d == static_cast<unsigned char>(closing)) {
                    eat();
                    break;
                }
                open.push_back(closing);
                // An object's first member needs its key and colon read before its value.
                if (closing == '}') HADREL_JSON_TRY(ignore_key_and_colon());
                opened = true;
                break;
            }
            default:
                if (*c == '-' || is_ascii_digit(*c)) {
                    if (*c == '-') eat();
                    auto n = scan_number();
                    if (!n) return std::unexpected(std::move(n).error());
                    break;
                }
                return std::unexpected(peek_error("expected value"));
        }
        if (opened) continue;
        // After a value: commas and closing brackets.
        for (;;) {
            // An empty stack means the outermost value is complete; what follows it is left to the
            // caller.
            if (open.empty()) return {};
            const char closing = open.back();
            auto d = skip_ws();
            if (!d) return std::unexpected(peek_error(closing == ']' ? kEofList : kEofObject));
            if (*d == static_cast<unsigned char>(closing)) {
                eat();
                open.pop_back();
                continue;
            }
            if (*d != ',')
                return std::unexpected(peek_error(closing == ']' ? "expected `,` or `]`" : "expected `,` or `}`"));
            eat();
            auto e = skip_ws();
            // A comma directly followed by the closer is a trailing comma; otherwise, inside an
            // object, the next key and colon are read before the next value.
            if (e && *e == static_cast<unsigned char>(closing)) return std::unexpected(peek_error("trailing comma"));
            if (closing == '}') HADREL_JSON_TRY(ignore_key_and_colon());
            break;
        }
    }
}

// Scalars are read whole so that the fault can name them, while a container is named from its
// opening byte alone and is not taken. If the value itself is malformed, that syntax fault is
// returned instead of the type fault.
JsonError Reader::peek_invalid_type(std::string_view expected) {
    const unsigned char c = peek_or_null();
    std::string found;
    switch (c) {
        case 'n':
            eat();
            if (auto s = parse_ident("ull"); !s) return s.error();
            found = found_null();
            break;
        case 't':
            eat();
            if (auto s = parse_ident("rue"); !s) return s.error();
            found = found_bool(true);
            break;
        case 'f':
            eat();
            if (auto s = parse_ident("alse"); !s) return s.error();
            found = found_bool(false);
            break;
        case '"': {
            eat();
            auto s = parse_string();
            if (!s) return s.error();
            found = found_string(*s);
            break;
        }
        case '[': found = found_sequence(); break;
        case '{': found = found_map(); break;
        default:
            if (c == '-' || is_ascii_digit(c)) {
                if (c == '-') eat();
                auto n = parse_number(c != '-');
                if (!n) return n.error();
                found = n->kind == Number::Kind::unsigned_int ? found_unsigned(n->u)
                        : n->kind == Number::Kind::signed_int ? found_signed(n->i)
                                                              : found_float(n->f);
                break;
            }
            return peek_error("expected value");
    }
    // The fault is positioned after the bytes read: after a named scalar, but before an untaken
    // bracket.
    return error(invalid_type_text(found, expected));
}

}  // namespace hadrel::json
