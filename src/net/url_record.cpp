// The URL Standard's basic URL parser (without its setter overrides) and URL serialiser. The
// states and their steps follow the standard's order, so each can be checked against it.

#include "net/url_record.hpp"

#include <array>

#include "net/url_host.hpp"
#include "net/url_percent.hpp"
#include "util/ascii.hpp"

namespace hadrel::net {
namespace {

// One past the last byte. The parser feeds this value to a state once the input is exhausted.
constexpr int kEof = -1;

struct SpecialScheme {
    std::string_view name;
    std::optional<std::uint16_t> port;
};
// The special schemes with their default ports. A port equal to the default is dropped, and file
// has no default.
constexpr std::array<SpecialScheme, 6> kSpecial{{{"ftp", 21},
                                                 {"file", std::nullopt},
                                                 {"http", 80},
                                                 {"https", 443},
                                                 {"ws", 80},
                                                 {"wss", 443}}};

const SpecialScheme* special_scheme(std::string_view scheme) {
    for (const auto& s : kSpecial)
        if (s.name == scheme) return &s;
    return nullptr;
}

// Lower-cases ASCII letters only; every other byte is returned unchanged.
char lower(int c) { return static_cast<char>(c >= 'A' && c <= 'Z' ? c - 'A' + 'a' : c); }

bool equals_lower(std::string_view text, std::string_view lower_case) {
    if (text.size() != lower_case.size()) return false;
    for (std::size_t i = 0; i < text.size(); ++i)
        if (lower(static_cast<unsigned char>(text[i])) != lower_case[i]) return false;
    return true;
}

// "%2e" stands for a dot in either case, so ".%2E" counts as "..".
bool is_single_dot(std::string_view s) { return s == "." || equals_lower(s, "%2e"); }
bool is_double_dot(std::string_view s) {
    return s == ".." || equals_lower(s, ".%2e") || equals_lower(s, "%2e.") || equals_lower(s, "%2e%2e");
}

// A letter followed by ':' or '|'; the normalised form allows only ':'.
bool is_windows_drive_letter(std::string_view s) {
    return s.size() == 2 && is_ascii_letter(s[0]) && (s[1] == ':' || s[1] == '|');
}
bool is_normalized_windows_drive_letter(std::string_view s) { return is_windows_drive_letter(s) && s[1] == ':'; }
bool starts_with_windows_drive_letter(std::string_view s) {
    if (s.size() < 2 || !is_windows_drive_letter(s.substr(0, 2))) return false;
    // "c:" followed by nothing or by '/', '\\', '?' or '#' starts with a drive letter: "c:/x"
    // does, and "c:x" does not.
    return s.size() == 2 || s[2] == '/' || s[2] == '\\' || s[2] == '?' || s[2] == '#';
}

enum class State {
    scheme_start, scheme, no_scheme, special_relative_or_authority, path_or_authority, relative, relative_slash,
    special_authority_slashes, special_authority_ignore_slashes, authority, host, port, file, file_slash, file_host,
    path_start, path, opaque_path, query, fragment,
};

// A state machine over the input bytes. p_ is signed because a state steps back with --p_ so that
// the loop's ++p_ hands the same byte to the next state, and because restarting sets it to -1.
class Parser {
public:
    Parser(std::string input, const UrlRecord* base) : input_(std::move(input)), base_(base) {}

    std::optional<UrlRecord> run() {
        const auto n = static_cast<std::ptrdiff_t>(input_.size());
        for (p_ = 0;; ++p_) {
            // Past the end the state receives kEof, not a byte.
            const int c = p_ < n ? static_cast<unsigned char>(input_[static_cast<std::size_t>(p_)]) : kEof;
            if (!step(c)) return std::nullopt;
            // The loop stops only after a step at or past the end. A state that steps back at kEof
            // therefore gets kEof again in its next state.
            if (p_ >= n) break;
        }
        return std::move(url_);
    }

private:
    std::string_view remaining() const {
        const auto next = static_cast<std::size_t>(p_ + 1);
        // Empty when the current byte is the last one or the input is done.
        return next < input_.size() ? std::string_view(input_).substr(next) : std::string_view();
    }
    std::string_view from_here() const {
        const auto here = static_cast<std::size_t>(p_);
        return here < input_.size() ? std::string_view(input_).substr(here) : std::string_view();
    }
    bool special() const { return special_scheme(url_.scheme) != nullptr; }
    bool is_slash(int c) const { return c == '/' || (c == '\\' && special()); }

    void shorten_path() {
        // In a file URL, a lone normalised drive letter ("C:") is kept, so ".." cannot climb above
        // the drive.
        if (url_.scheme == "file" && url_.path.size() == 1 && is_normalized_windows_drive_letter(url_.path[0])) return;
        if (!url_.path.empty()) url_.path.pop_back();
    }

    // "?" opens the query and "#" the fragment; true when c was one of them.
    bool open_query_or_fragment(int c) {
        if (c == '?') {
            url_.query.emplace();
            state_ = State::query;
        } else if (c == '#') {
            url_.fragment.emplace();
            state_ = State::fragment;
        } else {
            return false;
        }
        return true;
    }

    // Only reached when a base exists, which the states leading here have checked.
    void copy_base_authority() {
        url_.username = base_->username;
        url_.password = base_->password;
        url_.host = base_->host;
        url_.port = base_->port;
    }

    bool step(int c);

    std::string input_;
    const UrlRecord* base_;
    UrlRecord url_;
    State state_ = State::scheme_start;
    std::string buffer_;
    bool at_sign_seen_ = false, inside_brackets_ = false, password_token_seen_ = false;
    std::ptrdiff_t p_ = 0;
};

bool Parser::step(int c) {
    switch (state_) {
        case State::scheme_start:
            // A first byte that is not a letter means there is no scheme, and the byte is read
            // again in no_scheme.
            if (is_ascii_letter(c)) {
                buffer_.push_back(lower(c));
                state_ = State::scheme;
            } else {
                state_ = State::no_scheme;
                --p_;
            }
            return true;

        case State::scheme:
            if (is_ascii_letter(c) || is_ascii_digit(c) || c == '+' || c == '-' || c == '.') {
                buffer_.push_back(lower(c));
            } else if (c == ':') {
                url_.scheme = std::move(buffer_);
                buffer_.clear();
                if (url_.scheme == "file") {
                    state_ = State::file;
                } else if (special() && base_ && base_->scheme == url_.scheme) {
                    state_ = State::special_relative_or_authority;
                } else if (special()) {
                    state_ = State::special_authority_slashes;
                } else if (remaining().starts_with('/')) {
                    state_ = State::path_or_authority;
                    ++p_;
                } else {
                    // Anything else, such as "mailto:x", keeps its path as one opaque string.
                    url_.opaque_path.emplace();
                    state_ = State::opaque_path;
                }
            } else {
                // A byte that cannot be in a scheme means the text had no scheme, as in "ab/c", so
                // parsing starts over from byte 0 as relative input.
                buffer_.clear();
                state_ = State::no_scheme;
                p_ = -1;  // start over from the first byte
            }
            return true;

        case State::no_scheme:
            // Relative input needs a base. A base with an opaque path accepts only a fragment such
            // as "#x".
            if (!base_ || (base_->opaque_path && c != '#')) return false;
            if (base_->opaque_path) {
                url_.scheme = base_->scheme;
                url_.opaque_path = base_->opaque_path;
                url_.query = base_->query;
                url_.fragment.emplace();
                state_ = State::fragment;
            } else {
                // Against a file base the input is read as a file URL.
                state_ = base_->scheme == "file" ? State::file : State::relative;
                --p_;
            }
            return true;

        case State::special_relative_or_authority:
            // "//" skips both slashes and reads an authority. Anything else is a path relative to
            // the base.
            if (c == '/' && remaining().starts_with('/')) {
                state_ = State::special_authority_ignore_slashes;
                ++p_;
            } else {
                state_ = State::relative;
                --p_;
            }
            return true;

        case State::path_or_authority:
            if (c == '/') {
                state_ = State::authority;
            } else {
                state_ = State::path;
                --p_;
            }
            return true;

        case State::relative:
            url_.scheme = base_->scheme;
            // A slash leaves the base's path behind.
            if (is_slash(c)) {
                state_ = State::relative_slash;
                return true;
            }
            copy_base_authority();
            url_.path = base_->path;
            url_.query = base_->query;
            if (!open_query_or_fragment(c) && c != kEof) {
                url_.query.reset();
                shorten_path();
                state_ = State::path;
                --p_;
            }
            return true;

        case State::relative_slash:
            // For special schemes either kind of slash leads to the authority.
            if (special() && (c == '/' || c == '\\')) {
                state_ = State::special_authority_ignore_slashes;
            } else if (c == '/') {
                state_ = State::authority;
            } else {
                copy_base_authority();
                state_ = State::path;
                --p_;
            }
            return true;

        case State::special_authority_slashes:
            state_ = State::special_authority_ignore_slashes;
            if (c == '/' && remaining().starts_with('/'))
                ++p_;
            else
                --p_;
            return true;

        case State::special_authority_ignore_slashes:
            if (c != '/' && c != '\\') {
                state_ = State::authority;
                --p_;
            }
            return true;

        case State::authority:
            if (c == '@') {
                if (at_sign_seen_) buffer_.insert(0, "%40");
                at_sign_seen_ = true;
                for (unsigned char b : buffer_) {
                    // The first ':' splits the username from the password. Any later ':' is
                    // encoded into the password.
                    if (b == ':' && !password_token_seen_) {
                        password_token_seen_ = true;
                        continue;
                    }
                    append_percent_encoded(password_token_seen_ ? url_.password : url_.username, b, EncodeSet::userinfo);
                }
                buffer_.clear();
            } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
                // "user@" with nothing after it is refused.
                if (at_sign_seen_ && buffer_.empty()) return false;
                // Steps back to the first buffered byte so the host state reads the authority
                // again; the +1 makes up for the loop's ++p_.
                p_ -= static_cast<std::ptrdiff_t>(buffer_.size()) + 1;
                buffer_.clear();
                state_ = State::host;
            } else {
                buffer_.push_back(static_cast<char>(c));
            }
            return true;

        case State::host:
            // Inside brackets a colon belongs to the IPv6 address, not to a port.
            if (c == ':' && !inside_brackets_) {
                if (buffer_.empty()) return false;
                url_.host = parse_url_host(buffer_, !special());
                if (!url_.host) return false;
                buffer_.clear();
                state_ = State::port;
            } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
                --p_;
                // Special schemes need a host; other schemes may have an empty one.
                if (special() && buffer_.empty()) return false;
                url_.host = parse_url_host(buffer_, !special());
                if (!url_.host) return false;
                buffer_.clear();
                state_ = State::path_start;
            } else {
                if (c == '[') inside_brackets_ = true;
                if (c == ']') inside_brackets_ = false;
                buffer_.push_back(static_cast<char>(c));
            }
            return true;

        case State::port:
            // Only digits are allowed; any other byte before the end of the port fails.
            if (is_ascii_digit(c)) {
                buffer_.push_back(static_cast<char>(c));
            } else if (c == kEof || c == '/' || c == '?' || c == '#' || (special() && c == '\\')) {
                if (!buffer_.empty()) {
                    std::uint32_t port = 0;
                    for (char d : buffer_) {
                        port = port * 10 + static_cast<std::uint32_t>(d - '0');
                        // Checked at every digit, so a long digit string fails before it can
                        // overflow.
                        if (port > 65535) return false;
                    }
                    const SpecialScheme* s = special_scheme(url_.scheme);
                    if (s && s->port == port)
                        url_.port.reset();
                    else
                        url_.port = static_cast<std::uint16_t>(port);
                    buffer_.clear();
                }
                state_ = State::path_start;
                --p_;
            } else {
                return false;
            }
            return true;

        case State::file:
            url_.scheme = "file";
            // A file URL always has a host, empty unless set below.
            url_.host.emplace();
            if (c == '/' || c == '\\') {
                state_ = State::file_slash;
            } else if (base_ && base_->scheme == "file") {
                url_.host = base_->host;
                url_.path = base_->path;
                url_.query = base_->query;
                if (!open_query_or_fragment(c) && c != kEof) {
                    url_.query.reset();
                    // Input starting with a drive letter replaces the base's path rather than
                    // shortening it.
                    if (!starts_with_windows_drive_letter(from_here()))
                        shorten_path();
                    else
                        url_.path.clear();
                    state_ = State::path;
                    --p_;
                }
            } else {
                state_ = State::path;
                --p_;
            }
            return true;

        case State::file_slash:
            if (c == '/' || c == '\\') {
                state_ = State::file_host;
            } else {
                if (base_ && base_->scheme == "file") {
                    url_.host = base_->host;
                    // The base's drive letter is carried over when the input names no drive of its
                    // own.
                    if (!starts_with_windows_drive_letter(from_here()) && !base_->path.empty() &&
                        is_normalized_windows_drive_letter(base_->path[0]))
                        url_.path.push_back(base_->path[0]);
                }
                state_ = State::path;
                --p_;
            }
            return true;

        case State::file_host:
            if (c == kEof || c == '/' || c == '\\' || c == '?' || c == '#') {
                --p_;
                if (is_windows_drive_letter(buffer_)) {
                    state_ = State::path;  // the buffer is the path's first segment
                } else if (buffer_.empty()) {
                    url_.host.emplace();
                    state_ = State::path_start;
                } else {
                    auto host = parse_url_host(buffer_, false);
                    if (!host) return false;
                    // "localhost" is written as the empty host.
                    if (*host == "localhost") host->clear();
                    url_.host = std::move(host);
                    buffer_.clear();
                    state_ = State::path_start;
                }
            } else {
                buffer_.push_back(static_cast<char>(c));
            }
            return true;

        case State::path_start:
            // For special schemes one leading slash or backslash is consumed here; any other byte
            // is read again as part of the path.
            if (special()) {
                state_ = State::path;
                if (c != '/' && c != '\\') --p_;
            } else if (!open_query_or_fragment(c) && c != kEof) {
                state_ = State::path;
                if (c != '/') --p_;
            }
            return true;

        case State::path:
            if (c == kEof || is_slash(c) || c == '?' || c == '#') {
                // ".." drops the last segment. When it ends the path, an empty segment keeps the
                // trailing slash: "/a/b/.." gives segments "a" and "", which are written as "/a/".
                if (is_double_dot(buffer_)) {
                    shorten_path();
                    if (!is_slash(c)) url_.path.emplace_back();
                } else if (is_single_dot(buffer_)) {
                    if (!is_slash(c)) url_.path.emplace_back();
                } else {
                    // A first file segment "c|" is stored as "c:".
                    if (url_.scheme == "file" && url_.path.empty() && is_windows_drive_letter(buffer_)) buffer_[1] = ':';
                    url_.path.push_back(buffer_);
                }
                buffer_.clear();
                // A segment ended by '?' or '#' opens that part; a slash or the end opens nothing.
                open_query_or_fragment(c);
            } else {
                // Backslashes never reach here for special schemes, because is_slash treats them
                // as separators.
                append_percent_encoded(buffer_, static_cast<unsigned char>(c), EncodeSet::path);
            }
            return true;

        case State::opaque_path:
            if (!open_query_or_fragment(c) && c != kEof) {
                // An opaque path encodes only controls and non-ASCII bytes.
                append_percent_encoded(*url_.opaque_path, static_cast<unsigned char>(c), EncodeSet::c0_control);
            }
            return true;

        case State::query:
            if (c == '#') {
                url_.fragment.emplace();
                state_ = State::fragment;
            } else if (c != kEof) {
                // Special schemes also encode '\'' in the query.
                append_percent_encoded(*url_.query, static_cast<unsigned char>(c),
                                       special() ? EncodeSet::special_query : EncodeSet::query);
            }
            return true;

        case State::fragment:
            if (c != kEof) append_percent_encoded(*url_.fragment, static_cast<unsigned char>(c), EncodeSet::fragment);
            return true;
    }
    return false;
}

}  // namespace

bool UrlRecord::is_special() const { return special_scheme(scheme) != nullptr; }

std::string UrlRecord::serialize() const {
    std::string out = scheme + ":";
    if (host) {
        out += "//";
        if (!username.empty() || !password.empty()) {
            out += username;
            if (!password.empty()) out += ":" + password;
            out += "@";
        }
        out += *host;
        if (port) {
            out += ':';
            out += std::to_string(*port);
        }
    }
    if (opaque_path) {
        out += *opaque_path;
    } else {
        // "/." keeps a path that starts with an empty segment from reading as a host.
        if (!host && path.size() > 1 && path[0].empty()) out += "/.";
        for (const auto& segment : path) out += "/" + segment;
    }
    // A present but empty query still writes "?", and likewise an empty fragment writes "#".
    if (query) out += "?" + *query;
    if (fragment) out += "#" + *fragment;
    return out;
}

std::optional<UrlRecord> parse_url(std::string_view input, const UrlRecord* base) {
    // Leading and trailing C0 controls and spaces go, and so do tabs and line breaks anywhere.
    std::size_t begin = 0, end = input.size();
    while (begin < end && static_cast<unsigned char>(input[begin]) <= 0x20) ++begin;
    while (end > begin && static_cast<unsigned char>(input[end - 1]) <= 0x20) --end;
    std::string cleaned;
    cleaned.reserve(end - begin);
    for (char c : input.substr(begin, end - begin))
        if (c != '\t' && c != '\n' && c != '\r') cleaned.push_back(c);
    // base may be null, and then only absolute URLs parse.
    return Parser(std::move(cleaned), base).run();
}

}  // namespace hadrel::net
