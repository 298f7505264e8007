/*
 * Formats floats by taking the shortest round-trip scientific text from to_chars and rewriting it
 * in plain decimal, so the output never carries an exponent.
 */
#include "json/number_text.hpp"

#include <charconv>
#include <cstdlib>
#include <string_view>
#include <system_error>

namespace hadrel::json {
namespace {

// Turns "d.ddde±XX" (the shortest scientific form) into plain decimal notation.
std::string expand_scientific(std::string_view sci) {
    std::string out;
    // The sign is copied first so that digit positions count from the first digit; for negative
    // zero, "-0e+00" ends as "-0.0".
    if (!sci.empty() && sci.front() == '-') {
        out.push_back('-');
        sci.remove_prefix(1);
    }
    const auto e = sci.find('e');
    const std::string_view mantissa = sci.substr(0, e);
    int exponent = 0;
    if (e != std::string_view::npos) {
        std::string_view exp_text = sci.substr(e + 1);
        // from_chars rejects a leading plus on integers, so it is dropped; a minus stays and makes
        // the exponent negative.
        if (!exp_text.empty() && exp_text.front() == '+') exp_text.remove_prefix(1);
        std::from_chars(exp_text.data(), exp_text.data() + exp_text.size(), exponent);
    }
    std::string digits;
    for (char c : mantissa)
        if (c != '.') digits.push_back(c);
    // The value is 0.digits * 10^(exponent + 1).
    const int point = exponent + 1;
    // E.g. "1.25e-03": digits "125" and point -2, giving "0.00125".
    if (point <= 0) {
        out += "0.";
        out.append(static_cast<std::size_t>(-point), '0');
        out += digits;
    } else if (static_cast<std::size_t>(point) >= digits.size()) {
        out += digits;
        out.append(static_cast<std::size_t>(point) - digits.size(), '0');
        out += ".0";
    } else {
        // E.g. "3.3333336e+01": point 2 splits the digits into "33.333336".
        out += digits.substr(0, static_cast<std::size_t>(point));
        out.push_back('.');
        out += digits.substr(static_cast<std::size_t>(point));
    }
    return out;
}

template <class F>
std::string shortest(F value) {
    char buf[64];
    const auto res = std::to_chars(buf, buf + sizeof buf, value, std::chars_format::scientific);
    return expand_scientific(std::string_view(buf, static_cast<std::size_t>(res.ptr - buf)));
}

}  // namespace

std::string shortest_decimal(double value) { return shortest(value); }
std::string shortest_decimal(float value) { return shortest(value); }

}  // namespace hadrel::json
