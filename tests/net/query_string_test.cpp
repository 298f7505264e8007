// Query strings in application/x-www-form-urlencoded form.

#include <gtest/gtest.h>

#include "net/query_string.hpp"

namespace hadrel::net {
namespace {

TEST(QueryString, EncodesEveryByteButTheKeptOnes) {
    const std::pair<std::string, std::string> cases[] = {
        {"fast render", "fast+render"},
        {"azAZ09*-._", "azAZ09*-._"},
        {"~!'()+%&=", "%7E%21%27%28%29%2B%25%26%3D"},
        {"[\"a:b\"],/?#", "%5B%22a%3Ab%22%5D%2C%2F%3F%23"},
        {"é\t\n", "%C3%A9%09%0A"},
        {std::string("\0\xff", 2), "%00%FF"},
        {"", ""},
    };
    for (const auto& [text, encoded] : cases) EXPECT_EQ(form_urlencode(text), encoded) << text;
}

TEST(QueryString, JoinsPairsInTheGivenOrder) {
    EXPECT_EQ(encode_query({{"query", "a b"}, {"index", "relevance"}, {"", ""}, {"k=", "&"}}),
              "query=a+b&index=relevance&=&k%3D=%26");
    EXPECT_EQ(encode_query({}), "");
}

TEST(QueryString, AppendsToTheUrlsQueryBeforeItsFragment) {
    const QueryPairs pairs = {{"a", "1"}, {"b", "x y"}};
    EXPECT_EQ(url_with_query("http://h/p", pairs), "http://h/p?a=1&b=x+y");
    EXPECT_EQ(url_with_query("http://h/p?", pairs), "http://h/p?a=1&b=x+y");
    EXPECT_EQ(url_with_query("http://h/p?k=v", pairs), "http://h/p?k=v&a=1&b=x+y");
    EXPECT_EQ(url_with_query("http://h/p#top", pairs), "http://h/p?a=1&b=x+y#top");
    EXPECT_EQ(url_with_query("http://h/p?k#f?g", pairs), "http://h/p?k&a=1&b=x+y#f?g");
    EXPECT_EQ(url_with_query("http://h/p", {}), "http://h/p");
}

}  // namespace
}  // namespace hadrel::net
