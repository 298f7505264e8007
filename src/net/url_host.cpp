/*
 * Parses the host part of a URL and returns its serialised form. Text in brackets is read as an
 * IPv6 address. Opaque hosts are checked for forbidden bytes and percent-encoded. Any other host
 * is percent-decoded, mapped to ASCII and, when its last label is a number, read as an IPv4
 * address; a failure there fails the whole host, with no fallback to a domain. split_dots and
 * ipv4_number serve both the number test and the IPv4 parse.
 */
#include "net/url_host.hpp"

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "host/idna.hpp"
#include "net/url_percent.hpp"
#include "util/ascii.hpp"
#include "util/hex_digit.hpp"

namespace hadrel::net {
namespace {

// Bytes that may appear in no host, opaque or not.
bool is_forbidden_host_byte(unsigned char c) {
    switch (c) {
        case 0x00: case '\t': case '\n': case '\r': case ' ': case '#': case '/': case ':': case '<':
        case '>': case '?': case '@': case '[': case '\\': case ']': case '^': case '|':
            return true;
        default:
            return false;
    }
}

bool is_forbidden_domain_byte(unsigned char c) {
    // Domains also refuse every C0 control, '%' and DEL; the test runs on the ASCII form.
    return is_forbidden_host_byte(c) || c < 0x20 || c == '%' || c == 0x7F;
}

// Always gives at least one part. An empty text gives one empty part, and a trailing dot gives an
// empty last part, as in "1.2." giving "1", "2" and "".
std::vector<std::string_view> split_dots(std::string_view text) {
    std::vector<std::string_view> parts;
    for (std::size_t start = 0;;) {
        const std::size_t dot = text.find('.', start);
        parts.push_back(text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start));
        if (dot == std::string_view::npos) return parts;
        start = dot + 1;
    }
}

// One number of an IPv4 address: decimal, "0x" hexadecimal or "0" octal. Values past 2^32 are
// capped there (they fail either way).
std::optional<std::uint64_t> ipv4_number(std::string_view text) {
    if (text.empty()) return std::nullopt;
    unsigned radix = 10;
    // "0x" on its own is left empty by this step and reads as 0. A lone "0" stays decimal.
    if (text.size() >= 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
        radix = 16;
        text.remove_prefix(2);
    } else if (text.size() >= 2 && text[0] == '0') {
        // A leading zero means octal: "010" reads as 8.
        radix = 8;
        text.remove_prefix(1);
    }
    std::uint64_t value = 0;
    for (char c : text) {
        const int digit = hex_digit_value(c);
        // Digits at or beyond the radix fail, such as '9' in octal or 'a' in decimal.
        if (digit < 0 || static_cast<unsigned>(digit) >= radix) return std::nullopt;
        // The cap keeps a long digit string from wrapping. Any capped value is still too large for
        // every check in parse_ipv4.
        value = std::min<std::uint64_t>(value * radix + static_cast<unsigned>(digit), std::uint64_t{1} << 33);
    }
    return value;
}

bool ends_in_a_number(std::string_view host) {
    auto parts = split_dots(host);
    // A single trailing dot is ignored, so "1.2.3.4." tests "4". A host that is only an empty
    // label is not a number.
    if (parts.back().empty()) {
        if (parts.size() == 1) return false;
        parts.pop_back();
    }
    const std::string_view last = parts.back();
    bool digits = !last.empty();
    for (char c : last) digits = digits && is_ascii_digit(c);
    // An all-decimal label counts, and so does any label ipv4_number accepts, such as "0x1f".
    // "example.0x1" therefore goes to parse_ipv4 and fails there.
    return digits || ipv4_number(last).has_value();
}

std::optional<std::string> parse_ipv4(std::string_view host) {
    auto parts = split_dots(host);
    // One trailing dot is dropped, as in ends_in_a_number.
    if (parts.back().empty() && parts.size() > 1) parts.pop_back();
    if (parts.size() > 4) return std::nullopt;
    std::vector<std::uint64_t> numbers;
    for (std::string_view part : parts) {
        const auto n = ipv4_number(part);
        if (!n) return std::nullopt;
        numbers.push_back(*n);
    }
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i)
        if (numbers[i] > 255) return std::nullopt;
    // The last number fills the bytes left over. With two numbers, as in "127.1", it must be below
    // 2^24; with one number it must be below 2^32.
    if (numbers.back() >= (std::uint64_t{1} << (8 * (5 - numbers.size())))) return std::nullopt;
    std::uint64_t address = numbers.back();
    for (std::size_t i = 0; i + 1 < numbers.size(); ++i) address += numbers[i] << (8 * (3 - i));
    std::string out;
    for (int shift = 24; shift >= 0; shift -= 8) {
        if (!out.empty()) out.push_back('.');
        out += std::to_string((address >> shift) & 0xFF);
    }
    return out;
}

std::optional<std::array<std::uint16_t, 8>> parse_ipv6(std::string_view in) {
    std::array<std::uint16_t, 8> address{};
    // `piece` counts the 16-bit pieces written so far. `compress` is the piece index where "::"
    // stands.
    std::size_t piece = 0, p = 0;
    std::optional<std::size_t> compress;
    const auto at = [&](std::size_t i) { return i < in.size() ? in[i] : '\0'; };
    // A leading colon is only valid as part of "::". It counts as one zero piece, so the pieces
    // after it start at index 1.
    if (at(p) == ':') {
        if (at(p + 1) != ':') return std::nullopt;
        p += 2;
        compress = ++piece;
    }
    while (p < in.size()) {
        if (piece == 8) return std::nullopt;
        // A piece's own separating colon was consumed after that piece, so a colon seen here is
        // the second half of "::". Only one "::" is allowed.
        if (in[p] == ':') {
            if (compress) return std::nullopt;
            ++p;
            compress = ++piece;
            continue;
        }
        unsigned value = 0, length = 0;
        // At most four hexadecimal digits are read per piece; a fifth digit fails at the checks
        // below.
        while (length < 4 && p < in.size() && hex_digit_value(in[p]) >= 0) {
            value = value * 16 + static_cast<unsigned>(hex_digit_value(in[p]));
            ++p;
            ++length;
        }
        // A dot means the digits just read were the first number of a dotted IPv4 tail. It needs
        // two free pieces, so a piece index past 6 fails.
        if (at(p) == '.') {  // an IPv4 address in the last two pieces
            if (length == 0 || piece > 6) return std::nullopt;
            // Steps back over those digits so they are read again as decimal.
            p -= length;
            int numbers_seen = 0;
            while (p < in.size()) {
                int v4 = -1;
                if (numbers_seen > 0) {
                    if (in[p] != '.' || numbers_seen >= 4) return std::nullopt;
                    ++p;
                }
                if (!is_ascii_digit(at(p))) return std::nullopt;
                while (is_ascii_digit(at(p))) {
                    const int digit = in[p] - '0';
                    // A number that started with 0 may not go on, so "01" fails.
                    if (v4 == 0) return std::nullopt;
                    v4 = v4 < 0 ? digit : v4 * 10 + digit;
                    if (v4 > 255) return std::nullopt;
                    ++p;
                }
                address[piece] = static_cast<std::uint16_t>(address[piece] * 0x100 + v4);
                // Two decimal numbers fill one piece, so the piece index moves on after the second
                // and after the fourth.
                if (++numbers_seen == 2 || numbers_seen == 4) ++piece;
            }
            if (numbers_seen != 4) return std::nullopt;
            break;
        }
        if (at(p) == ':') {
            // A colon must be followed by more text, so a single trailing colon fails.
            if (++p >= in.size()) return std::nullopt;
        } else if (p < in.size()) {
            // Any other byte after a piece fails.
            return std::nullopt;
        }
        address[piece++] = static_cast<std::uint16_t>(value);
    }
    if (compress) {
        std::size_t swaps = piece - *compress;
        // The pieces written after "::" are swapped to the end of the array. For "1::2", compress
        // is 2 and piece is 3, so one swap moves address[2] to address[7], which gives
        // 1:0:0:0:0:0:0:2.
        for (std::size_t i = 7; i != 0 && swaps > 0; --i, --swaps) std::swap(address[i], address[*compress + swaps - 1]);
    } else if (piece != 8) {
        return std::nullopt;
    }
    return address;
}

// Lower-case hexadecimal pieces; the first longest run of two or more zero pieces becomes "::".
std::string serialize_ipv6(const std::array<std::uint16_t, 8>& address) {
    // best = 8 means no run was found. Starting best_len at 1 admits only runs of two or more, and
    // the strict comparison keeps the first of two equal runs.
    std::size_t best = 8, best_len = 1;
    for (std::size_t i = 0; i < 8;) {
        std::size_t len = 0;
        while (i + len < 8 && address[i + len] == 0) ++len;
        if (len > best_len) best = i, best_len = len;
        // Skips a whole run of zeros at once.
        i += len ? len : 1;
    }
    std::string out;
    constexpr char kHex[] = "0123456789abcdef";
    for (std::size_t i = 0; i < 8; ++i) {
        if (i == best) {
            // At index 0 no earlier piece has written a trailing ':', so "::" is needed; elsewhere
            // one ':' joins the previous piece's ':'. [1,0,0,0,0,0,0,2] gives "1::2", and all
            // zeros give "::".
            out += i == 0 ? "::" : ":";
            i += best_len - 1;
            continue;
        }
        std::string piece;
        // Digits are prepended from the lowest nibble up, so there are no leading zeros and 0 is
        // written as "0".
        for (unsigned v = address[i];; v >>= 4) {
            piece.insert(piece.begin(), kHex[v & 0xF]);
            if (v < 16) break;
        }
        out += piece;
        if (i != 7) out.push_back(':');
    }
    return out;
}

std::optional<std::string> domain_to_ascii(std::string_view domain) {
    bool plain = true;
    // The fast path takes only pure-ASCII domains with no label starting "xn--" in any case. Those
    // are only lower-cased; every other domain goes through host::idna_to_ascii.
    for (unsigned char c : domain) plain = plain && c < 0x80;
    for (std::string_view label : split_dots(domain))
        plain = plain && !(label.size() >= 4 && (label[0] | 0x20) == 'x' && (label[1] | 0x20) == 'n' &&
                           label[2] == '-' && label[3] == '-');
    std::optional<std::string> ascii;
    if (plain) {
        ascii.emplace(domain);
        for (char& c : *ascii)
            if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    } else {
        ascii = host::idna_to_ascii(domain);
    }
    // A failed mapping and an empty result both mean no host.
    if (!ascii || ascii->empty()) return std::nullopt;
    // The forbidden bytes are checked on the result of either path.
    for (unsigned char c : *ascii)
        if (is_forbidden_domain_byte(c)) return std::nullopt;
    return ascii;
}

std::optional<std::string> opaque_host(std::string_view input) {
    std::string out;
    for (unsigned char c : input) {
        // Forbidden bytes fail outright. Controls and non-ASCII bytes are percent-encoded.
        if (is_forbidden_host_byte(c)) return std::nullopt;
        append_percent_encoded(out, c, EncodeSet::c0_control);
    }
    return out;
}

}  // namespace

std::optional<std::string> parse_url_host(std::string_view input, bool opaque) {
    if (input.starts_with('[')) {
        // Bracketed text must also end with ']'. The brackets are stripped before the address is
        // parsed.
        if (!input.ends_with(']') || input.size() < 2) return std::nullopt;
        const auto address = parse_ipv6(input.substr(1, input.size() - 2));
        if (!address) return std::nullopt;
        // Appended piece by piece: mingw's GCC 12 sees a false overlap in "[" + string.
        std::string bracketed = "[";
        bracketed += serialize_ipv6(*address);
        bracketed += ']';
        return bracketed;
    }
    // Opaque hosts are neither decoded nor mapped.
    if (opaque) return opaque_host(input);
    // Decoding comes first, so "%41" becomes "A" and is then folded to "a".
    const auto ascii = domain_to_ascii(percent_decode(input));
    if (!ascii) return std::nullopt;
    if (ends_in_a_number(*ascii)) return parse_ipv4(*ascii);
    return ascii;
}

}  // namespace hadrel::net
