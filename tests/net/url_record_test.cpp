// URLs read and written as browsers do: the URL Standard's parser and serialiser.

#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "net/url_record.hpp"

namespace hadrel::net {
namespace {

std::optional<std::string> serialized(std::string_view input, std::string_view base = {}) {
    std::optional<UrlRecord> base_url;
    if (!base.empty()) {
        base_url = parse_url(base);
        EXPECT_TRUE(base_url) << base;
    }
    const auto url = parse_url(input, base_url ? &*base_url : nullptr);
    if (!url) return std::nullopt;
    return url->serialize();
}

TEST(UrlRecord, AbsoluteUrls) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        // Blanks and bytes outside ASCII are percent-encoded by component.
        {"http://h/a b?c d#e f", "http://h/a%20b?c%20d#e%20f"},
        {"http://h/\xC3\xA9?\xC3\xA9#\xC3\xA9", "http://h/%C3%A9?%C3%A9#%C3%A9"},
        {"http://h/{a}^`|'?'\"<>", "http://h/%7Ba%7D%5E%60|'?%27%22%3C%3E"},
        {"sc://h/?'", "sc://h/?'"},
        {"http://h/%41%zz", "http://h/%41%zz"},
        // Outer blanks and controls go, tabs and line breaks anywhere.
        {"  \x01http://h/\tx\ny\r ", "http://h/xy"},
        // Scheme and host case, default ports, dot segments, backslashes.
        {"HTTP://EXAMPLE.com:80/", "http://example.com/"},
        {"https://h:443/x", "https://h/x"},
        {"http://h:0080/", "http://h/"},
        {"http://h:8080", "http://h:8080/"},
        {"http://h/a/./b/../c/.%2E/%2e", "http://h/a/"},
        {"http:\\\\h\\a\\b", "http://h/a/b"},
        {"http:h/x", "http://h/x"},
        // User information.
        {"http://user:pa ss@h/", "http://user:pa%20ss@h/"},
        {"http://a@b@h/", "http://a%40b@h/"},
        {"http://@h/", "http://h/"},
        // Hosts: percent-decoded, IDNA, IPv4 notations, IPv6 shortest form.
        {"http://EX%41MPLE.com/", "http://example.com/"},
        {"http://b\xC3\xBC" "cher.example/", "http://xn--bcher-kva.example/"},
        {"http://0x7f.1/", "http://127.0.0.1/"},
        {"http://2130706433/", "http://127.0.0.1/"},
        {"http://[0:0::1]:8080/", "http://[::1]:8080/"},
        {"http://[1:0:0:2::3:0]/", "http://[1::2:0:0:3:0]/"},
        {"http://[::127.0.0.1]/", "http://[::7f00:1]/"},
        // Other schemes keep their own shape.
        {"mailto:someone@example.org", "mailto:someone@example.org"},
        {"DATA:text/plain,hi", "data:text/plain,hi"},
        {"unix:/x", "unix:/x"},
        {"sc://\xC3\xB1/", "sc://%C3%B1/"},
        {"non-spec:/.//p", "non-spec:/.//p"},
        {"file:///etc/passwd", "file:///etc/passwd"},
        {"file://localhost/x", "file:///x"},
        {"file:c:\\x", "file:///c:/x"},
        // Failures.
        {"", std::nullopt},
        {"not a url", std::nullopt},
        {"1http:x", std::nullopt},
        {"/relative/path", std::nullopt},
        {"http://", std::nullopt},
        {"http://h@/", std::nullopt},
        {"http://a b/", std::nullopt},
        {"http://h%25/", std::nullopt},
        {"http://h:65536/", std::nullopt},
        {"http://h:8x/", std::nullopt},
        {"http://256.0.0.1/", std::nullopt},
        {"http://1.2.3.4.5/", std::nullopt},
        {"http://[1::2::3]/", std::nullopt},
        {"http://[::1/", std::nullopt},
        {"http://xn--a\xC3\xA9/", std::nullopt},
        {"sc://a b/", std::nullopt},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(serialized(input), expected) << input;
}

TEST(UrlRecord, RelativeToABase) {
    const std::string base = "http://h/a/b?q#f";
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"c d", "http://h/a/c%20d"},
        {"../x", "http://h/x"},
        {"../../../x", "http://h/x"},
        {"/\xC3\xA9", "http://h/%C3%A9"},
        {"//other/y", "http://other/y"},
        {"\\\\other\\y", "http://other/y"},
        {"?z", "http://h/a/b?z"},
        {"#g", "http://h/a/b?q#g"},
        {"", "http://h/a/b?q"},
        {"http:rel", "http://h/a/rel"},
        {"https:rel", "https://rel/"},
        {"ftp://x/", "ftp://x/"},
    };
    for (const auto& [input, expected] : cases) EXPECT_EQ(serialized(input, base), expected) << input;
    EXPECT_EQ(serialized("#x", "mailto:a"), "mailto:a#x");
    EXPECT_EQ(serialized("x", "mailto:a"), std::nullopt);
}

}  // namespace
}  // namespace hadrel::net
