#pragma once
// Reading and writing records: the entry points that the rest of the program uses.

#include <string>
#include <string_view>

#include "json/codec.hpp"
#include "json/json_error.hpp"
#include "json/reader.hpp"
#include "json/value.hpp"
#include "json/writer.hpp"

namespace hadrel::json {

// Reads one whole document (bytes or UTF-8 text) as T; only whitespace may follow the value.
template <class T>
Result<T> read_document(std::string_view input) {
    Reader r(input);
    T out{};
    if (auto st = Codec<T>::read(r, out); !st) return std::unexpected(std::move(st).error());
    if (auto st = r.end_document(); !st) return std::unexpected(std::move(st).error());
    return out;
}

// Reads one value as T where the reader stands (a record nested in a larger document); what follows
// the value is the caller's to read.
template <class T>
Result<T> read_value(Reader& r) {
    T out{};
    if (auto st = Codec<T>::read(r, out); !st) return std::unexpected(std::move(st).error());
    return out;
}

// Reads T from a value parsed earlier (a command's argument); failures carry no position.
template <class T>
Result<T> read_argument(const Value& v) {
    T out{};
    if (auto st = Codec<T>::from_value(v, out); !st) return std::unexpected(std::move(st).error());
    return out;
}

// Parses a whole document into a value. Object members given twice keep the later value, unless
// keep_duplicates is set.
Result<Value> parse_value(std::string_view input, bool keep_duplicates = false);

template <class T>
std::string write(const T& value, Layout layout) {
    Writer w(layout);
    Codec<T>::write(w, value);
    return w.take();
}

template <class T>
std::string write_pretty(const T& value) {
    return write(value, Layout::pretty);
}

template <class T>
std::string write_compact(const T& value) {
    return write(value, Layout::compact);
}

}  // namespace hadrel::json
