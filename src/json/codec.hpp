#pragma once
// How each kind of field is read (from a document or from a parsed value) and written. A record is
// declared once, as its fields, and the record codec below follows that declaration:
//
//   struct Hashes {
//       std::string sha1;
//       static constexpr std::string_view json_name = "Hashes";
//       static constexpr auto json_fields() { return std::tuple{json::field("sha1", &Hashes::sha1)}; }
//   };
//
// A field is required unless its member is a std::optional (absent when missing or null) or it is
// marked .defaulted() (keeps the member's initial value when missing). Further keys that read as
// the same field are added with .also("snake_key"). A record that must not be read from an array
// declares `static constexpr bool json_array_form = false;`.

#include <array>
#include <concepts>
#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <tuple>
#include <type_traits>
#include <unordered_map>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "json/found.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace hadrel::json {

template <class T, class Enable = void>
struct Codec;

// ---------------------------------------------------------------------------------------------
// Field declarations

template <class Owner, class M>
struct Field {
    using member_type = M;
    std::string_view key;
    M Owner::*member;
    std::array<std::string_view, 2> aliases{};
    bool has_default = false;

    constexpr Field also(std::string_view alias) const {
        Field f = *this;
        for (auto& slot : f.aliases)
            if (slot.empty()) {
                slot = alias;
                break;
            }
        return f;
    }
    constexpr Field defaulted() const {
        Field f = *this;
        f.has_default = true;
        return f;
    }
    constexpr bool matches(std::string_view k) const {
        if (k == key) return true;
        for (auto a : aliases)
            if (!a.empty() && k == a) return true;
        return false;
    }
};

template <class Owner, class M>
constexpr Field<Owner, M> field(std::string_view key, M Owner::*member) {
    return Field<Owner, M>{key, member};
}

template <class T>
concept RecordType = requires {
    { T::json_name } -> std::convertible_to<std::string_view>;
    T::json_fields();
};

template <class T>
struct is_optional : std::false_type {};
template <class T>
struct is_optional<std::optional<T>> : std::true_type {};

// A value that is one of two forms, tried in order when read: the first form that fits is taken.
template <class A, class B>
struct TwoForm {
    using first_form = A;
    using second_form = B;
    std::variant<A, B> form;

    TwoForm() = default;
    TwoForm(A a) : form(std::move(a)) {}
    TwoForm(B b) : form(std::move(b)) {}
    friend bool operator==(const TwoForm&, const TwoForm&) = default;
};

template <class T>
concept TwoFormType = requires {
    { T::json_name } -> std::convertible_to<std::string_view>;
    typename T::first_form;
    typename T::second_form;
} && std::derived_from<T, TwoForm<typename T::first_form, typename T::second_form>>;

namespace detail {

inline constexpr const char* kEofValue = "EOF while parsing a value";

inline JsonError bare(std::string text) { return JsonError{std::move(text), 0, 0}; }

template <class R>
Status fail(R&& r) {
    return std::unexpected(std::forward<R>(r).error());
}

// Reads "[" ... "]" (read_items after the bracket) or "{" ... "}" with the nesting count, then
// the closing bracket even after a failure, and positions a failure that has no position yet.
template <class Items>
Status read_bracketed(Reader& r, bool is_map, Items&& read_items) {
    HADREL_JSON_TRY(r.enter());
    r.eat();
    Status st = read_items();
    st = first_failure(std::move(st), is_map ? r.end_map() : r.end_seq());
    r.leave();
    if (!st) return std::unexpected(r.fix(std::move(st).error()));
    return {};
}

}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Texts, integers, booleans

template <>
struct Codec<std::string> {
    static constexpr std::string_view expected = "a string";
    static Status read(Reader& r, std::string& out) {
        auto c = r.skip_ws();
        if (!c) return std::unexpected(r.peek_error(detail::kEofValue));
        if (*c != '"') return std::unexpected(r.peek_invalid_type(expected));
        r.eat();
        auto s = r.parse_string();
        if (!s) return detail::fail(std::move(s));
        out = std::move(*s);
        return {};
    }
    static Status from_value(const Value& v, std::string& out) {
        if (const auto* s = v.as_string()) {
            out = *s;
            return {};
        }
        return std::unexpected(detail::bare(invalid_type_text(found_value(v), expected)));
    }
    static void write(Writer& w, const std::string& s) { w.string(s); }
};

template <class U>
    requires(std::same_as<U, std::uint32_t> || std::same_as<U, std::uint64_t>)
struct Codec<U> {
    static constexpr std::string_view expected = sizeof(U) == 4 ? "u32" : "u64";

    static Status from_unsigned(std::uint64_t n, U& out) {
        if (n > std::numeric_limits<U>::max())
            return std::unexpected(detail::bare(invalid_value_text(found_unsigned(n), expected)));
        out = static_cast<U>(n);
        return {};
    }
    static Status read(Reader& r, U& out) {
        auto c = r.skip_ws();
        if (!c) return std::unexpected(r.peek_error(detail::kEofValue));
        const bool negative = *c == '-';
        if (!negative && !(*c >= '0' && *c <= '9')) return std::unexpected(r.peek_invalid_type(expected));
        if (negative) r.eat();
        auto n = r.parse_number(!negative);
        if (!n) return detail::fail(std::move(n));
        Status st;
        switch (n->kind) {
            case Number::Kind::unsigned_int: st = from_unsigned(n->u, out); break;
            case Number::Kind::signed_int:
                st = std::unexpected(detail::bare(invalid_value_text(found_signed(n->i), expected)));
                break;
            case Number::Kind::floating:
                st = std::unexpected(detail::bare(invalid_type_text(found_float(n->f), expected)));
                break;
        }
        if (!st) return std::unexpected(r.fix(std::move(st).error()));
        return {};
    }
    static Status from_value(const Value& v, U& out) {
        if (const auto* u = std::get_if<std::uint64_t>(&v.data)) return from_unsigned(*u, out);
        if (const auto* i = std::get_if<std::int64_t>(&v.data))
            return std::unexpected(detail::bare(invalid_value_text(found_signed(*i), expected)));
        return std::unexpected(detail::bare(invalid_type_text(found_value(v), expected)));
    }
    static void write(Writer& w, U n) { w.u64(n); }
};

template <>
struct Codec<bool> {
    static constexpr std::string_view expected = "a boolean";
    static Status read(Reader& r, bool& out) {
        auto c = r.skip_ws();
        if (!c) return std::unexpected(r.peek_error(detail::kEofValue));
        if (*c == 't' || *c == 'f') {
            r.eat();
            HADREL_JSON_TRY(r.parse_ident(*c == 't' ? "rue" : "alse"));
            out = *c == 't';
            return {};
        }
        return std::unexpected(r.peek_invalid_type(expected));
    }
    static Status from_value(const Value& v, bool& out) {
        if (const auto* b = std::get_if<bool>(&v.data)) {
            out = *b;
            return {};
        }
        return std::unexpected(detail::bare(invalid_type_text(found_value(v), expected)));
    }
    static void write(Writer& w, bool b) { w.boolean(b); }
};

// Written only: 32-bit floating-point numbers (progress percentages).
template <>
struct Codec<float> {
    static void write(Writer& w, float f) { w.f32(f); }
};

// Any JSON value, held whole.
template <>
struct Codec<Value> {
    static Status read(Reader& r, Value& out) {
        auto v = r.parse_any(false);
        if (!v) return detail::fail(std::move(v));
        out = std::move(*v);
        return {};
    }
    static Status from_value(const Value& v, Value& out) {
        out = v;
        return {};
    }
    static void write(Writer& w, const Value& v) { w.value(v); }
};

// ---------------------------------------------------------------------------------------------
// Optional values, lists, maps

template <class X>
struct Codec<std::optional<X>> {
    static Status read(Reader& r, std::optional<X>& out) {
        auto c = r.skip_ws();
        if (c && *c == 'n') {
            r.eat();
            HADREL_JSON_TRY(r.parse_ident("ull"));
            out.reset();
            return {};
        }
        X x{};
        HADREL_JSON_TRY(Codec<X>::read(r, x));
        out = std::move(x);
        return {};
    }
    static Status from_value(const Value& v, std::optional<X>& out) {
        if (v.is_null()) {
            out.reset();
            return {};
        }
        X x{};
        HADREL_JSON_TRY(Codec<X>::from_value(v, x));
        out = std::move(x);
        return {};
    }
    static void write(Writer& w, const std::optional<X>& v) {
        if (v)
            Codec<X>::write(w, *v);
        else
            w.null();
    }
};

template <class X>
struct Codec<std::vector<X>> {
    static constexpr std::string_view expected = "a sequence";
    static Status read(Reader& r, std::vector<X>& out) {
        auto c = r.skip_ws();
        if (!c) return std::unexpected(r.peek_error(detail::kEofValue));
        if (*c != '[') return std::unexpected(r.peek_invalid_type(expected));
        out.clear();
        return detail::read_bracketed(
            r, false,
            [&]() -> Status {
                bool first = true;
                for (;;) {
                    auto more = r.next_element(first);
                    if (!more) return detail::fail(std::move(more));
                    if (!*more) return {};
                    X x{};
                    HADREL_JSON_TRY(Codec<X>::read(r, x));
                    out.push_back(std::move(x));
                }
            });
    }
    static Status from_value(const Value& v, std::vector<X>& out) {
        const Array* items = v.as_array();
        if (!items) return std::unexpected(detail::bare(invalid_type_text(found_value(v), expected)));
        out.clear();
        out.reserve(items->size());
        for (const Value& item : *items) {
            X x{};
            HADREL_JSON_TRY(Codec<X>::from_value(item, x));
            out.push_back(std::move(x));
        }
        return {};
    }
    static void write(Writer& w, const std::vector<X>& list) {
        w.begin_array();
        for (const auto& x : list) Codec<X>::write(w, x);
        w.end_array();
    }
};

template <class MapType>
struct MapCodec {
    using X = typename MapType::mapped_type;
    static constexpr std::string_view expected = "a map";
    static Status read(Reader& r, MapType& out) {
        auto c = r.skip_ws();
        if (!c) return std::unexpected(r.peek_error(detail::kEofValue));
        if (*c != '{') return std::unexpected(r.peek_invalid_type(expected));
        out.clear();
        return detail::read_bracketed(
            r, true,
            [&]() -> Status {
                bool first = true;
                for (;;) {
                    auto key = r.next_key(first);
                    if (!key) return detail::fail(std::move(key));
                    if (!*key) return {};
                    HADREL_JSON_TRY(r.parse_object_colon());
                    X x{};
                    HADREL_JSON_TRY(Codec<X>::read(r, x));
                    out.insert_or_assign(std::move(**key), std::move(x));
                }
            });
    }
    static Status from_value(const Value& v, MapType& out) {
        const Object* members = v.as_object();
        if (!members) return std::unexpected(detail::bare(invalid_type_text(found_value(v), expected)));
        out.clear();
        for (const auto& [k, item] : *members) {
            X x{};
            HADREL_JSON_TRY(Codec<X>::from_value(item, x));
            out.insert_or_assign(k, std::move(x));
        }
        return {};
    }
    static void write(Writer& w, const MapType& map) {
        w.begin_object();
        for (const auto& [k, x] : map) {
            w.key(k);
            Codec<X>::write(w, x);
        }
        w.end_object();
    }
};

template <class X>
struct Codec<std::map<std::string, X>> : MapCodec<std::map<std::string, X>> {};
template <class X>
struct Codec<std::unordered_map<std::string, X>> : MapCodec<std::unordered_map<std::string, X>> {};

// ---------------------------------------------------------------------------------------------
// Records

template <RecordType T>
struct Codec<T> {
    static constexpr auto fields = T::json_fields();
    static constexpr std::size_t N = std::tuple_size_v<decltype(fields)>;
    static constexpr std::size_t npos = static_cast<std::size_t>(-1);

    static constexpr bool has_array_form() {
        if constexpr (requires { T::json_array_form; })
            return T::json_array_form;
        else
            return true;
    }
    static std::string name() { return fmt::format("struct {}", T::json_name); }
    static std::string array_name() {
        return N == 1 ? fmt::format("struct {} with 1 element", T::json_name)
                      : fmt::format("struct {} with {} elements", T::json_name, N);
    }

    static std::size_t index_of(std::string_view key) {
        std::size_t found = npos;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((found == npos && std::get<I>(fields).matches(key) ? (found = I, 0) : 0), ...);
        }(std::make_index_sequence<N>{});
        return found;
    }
    static std::string_view key_of(std::size_t index) {
        std::string_view key;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((index == I ? (key = std::get<I>(fields).key, 0) : 0), ...);
        }(std::make_index_sequence<N>{});
        return key;
    }
    template <class Fn>
    static Status with_field(std::size_t index, Fn&& fn) {
        Status st;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            ((index == I ? (st = fn(std::get<I>(fields)), 0) : 0), ...);
        }(std::make_index_sequence<N>{});
        return st;
    }

    // After the members were read: the first required field not given fails.
    static Status finish(const std::array<bool, N>& seen, T& out) {
        Status st;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (
                [&] {
                    if (!st || seen[I]) return;
                    const auto& f = std::get<I>(fields);
                    using M = typename std::remove_cvref_t<decltype(f)>::member_type;
                    if constexpr (is_optional<M>::value) {
                        (out.*(f.member)).reset();
                    } else {
                        if (!f.has_default) st = std::unexpected(detail::bare(missing_field_text(f.key)));
                    }
                }(),
                ...);
        }(std::make_index_sequence<N>{});
        return st;
    }

    static Status read_members(Reader& r, T& out) {
        std::array<bool, N> seen{};
        bool first = true;
        for (;;) {
            auto key = r.next_key(first);
            if (!key) return detail::fail(std::move(key));
            if (!*key) break;
            const std::size_t index = index_of(**key);
            if (index == npos) {
                HADREL_JSON_TRY(r.parse_object_colon());
                HADREL_JSON_TRY(r.ignore_value());
                continue;
            }
            if (seen[index]) return std::unexpected(detail::bare(duplicate_field_text(key_of(index))));
            seen[index] = true;
            HADREL_JSON_TRY(r.parse_object_colon());
            HADREL_JSON_TRY(with_field(index, [&](const auto& f) {
                using M = typename std::remove_cvref_t<decltype(f)>::member_type;
                return Codec<M>::read(r, out.*(f.member));
            }));
        }
        return finish(seen, out);
    }

    static Status read_elements(Reader& r, T& out) {
        Status st;
        bool first = true;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (
                [&] {
                    if (!st) return;
                    const auto& f = std::get<I>(fields);
                    using M = typename std::remove_cvref_t<decltype(f)>::member_type;
                    auto more = r.next_element(first);
                    if (!more) {
                        st = detail::fail(std::move(more));
                        return;
                    }
                    if (!*more) {
                        if (!f.has_default) st = std::unexpected(detail::bare(invalid_length_text(I, array_name())));
                        return;
                    }
                    st = Codec<M>::read(r, out.*(f.member));
                }(),
                ...);
        }(std::make_index_sequence<N>{});
        return st;
    }

    static Status read(Reader& r, T& out) {
        auto c = r.skip_ws();
        if (!c) return std::unexpected(r.peek_error(detail::kEofValue));
        if (*c == '{') return detail::read_bracketed(r, true, [&] { return read_members(r, out); });
        if (*c == '[' && has_array_form())
            return detail::read_bracketed(r, false, [&] { return read_elements(r, out); });
        return std::unexpected(r.peek_invalid_type(name()));
    }

    static Status from_value(const Value& v, T& out) {
        if (const Object* members = v.as_object()) {
            std::array<bool, N> seen{};
            for (const auto& [k, item] : *members) {
                const std::size_t index = index_of(k);
                if (index == npos) continue;
                if (seen[index]) return std::unexpected(detail::bare(duplicate_field_text(key_of(index))));
                seen[index] = true;
                HADREL_JSON_TRY(with_field(index, [&](const auto& f) {
                    using M = typename std::remove_cvref_t<decltype(f)>::member_type;
                    return Codec<M>::from_value(item, out.*(f.member));
                }));
            }
            return finish(seen, out);
        }
        const Array* items = v.as_array();
        if (!items || !has_array_form())
            return std::unexpected(detail::bare(invalid_type_text(found_value(v), name())));
        Status st;
        [&]<std::size_t... I>(std::index_sequence<I...>) {
            (
                [&] {
                    if (!st) return;
                    const auto& f = std::get<I>(fields);
                    using M = typename std::remove_cvref_t<decltype(f)>::member_type;
                    if (I >= items->size()) {
                        if (!f.has_default) st = std::unexpected(detail::bare(invalid_length_text(I, array_name())));
                        return;
                    }
                    st = Codec<M>::from_value((*items)[I], out.*(f.member));
                }(),
                ...);
        }(std::make_index_sequence<N>{});
        if (st && items->size() > N)
            st = std::unexpected(detail::bare(invalid_length_text(items->size(), "fewer elements in array")));
        return st;
    }

    static void write(Writer& w, const T& value) {
        w.begin_object();
        std::apply(
            [&](const auto&... f) {
                ((w.key(f.key), Codec<typename std::remove_cvref_t<decltype(f)>::member_type>::write(w, value.*(f.member))),
                 ...);
            },
            fields);
        w.end_object();
    }
};

// ---------------------------------------------------------------------------------------------
// Two-form values: the whole value is read first, then each form is tried on it.

template <TwoFormType T>
struct Codec<T> {
    using A = typename T::first_form;
    using B = typename T::second_form;

    static Status read(Reader& r, T& out) {
        auto v = r.parse_any(true);
        if (!v) return detail::fail(std::move(v));
        return from_value(*v, out);
    }
    static Status from_value(const Value& v, T& out) {
        if (A a{}; Codec<A>::from_value(v, a)) {
            out.form = std::move(a);
            return {};
        }
        if (B b{}; Codec<B>::from_value(v, b)) {
            out.form = std::move(b);
            return {};
        }
        return std::unexpected(detail::bare(no_form_text(T::json_name)));
    }
    static void write(Writer& w, const T& value) {
        std::visit([&](const auto& form) { Codec<std::remove_cvref_t<decltype(form)>>::write(w, form); }, value.form);
    }
};

}  // namespace hadrel::json
