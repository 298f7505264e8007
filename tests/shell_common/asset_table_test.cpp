// Looking up the page's embedded files.

#include <gtest/gtest.h>

#include <array>
#include <vector>

#include "shell/asset_table.hpp"

namespace hadrel::shell {
namespace {

constexpr unsigned char kIndex[] = {'<', 'h', 't', 'm', 'l', '>'};
constexpr unsigned char kScript[] = {'e', 'x', 'p', 'o', 'r', 't'};
constexpr std::array<EmbeddedFile, 3> kFiles{{
    {"/assets/index-Df9JZG0W.js", "text/javascript", kScript},
    {"/index.html", "text/html", kIndex},
    {"/empty.txt", "text/plain", {}},
}};

TEST(AssetTable, FindsExactPathsOnly) {
    const AssetTable table(kFiles);
    const std::vector<std::pair<const char*, const char*>> rows = {
        {"/index.html", "text/html"},
        {"/", "text/html"},
        {"/assets/index-Df9JZG0W.js", "text/javascript"},
        {"/empty.txt", "text/plain"},
        {"", nullptr},
        {"index.html", nullptr},
        {"/INDEX.HTML", nullptr},
        {"/index.html/", nullptr},
        {"//index.html", nullptr},
        {"/assets/../index.html", nullptr},
        {"/assets/", nullptr},
        {"/assets/index-Df9JZG0W.js.map", nullptr},
        {"/etc/passwd", nullptr},
    };
    for (const auto& [path, mime] : rows) {
        auto file = table.find(path);
        if (!mime) {
            EXPECT_FALSE(file.has_value()) << path;
            continue;
        }
        ASSERT_TRUE(file.has_value()) << path;
        EXPECT_EQ(file->mime_type, mime) << path;
    }
}

TEST(AssetTable, AnswersTheEmbeddedBytes) {
    const AssetTable table(kFiles);
    auto index = table.find("/");
    ASSERT_TRUE(index.has_value());
    EXPECT_EQ(std::string(index->bytes.begin(), index->bytes.end()), "<html>");
    EXPECT_EQ(index->path, "/index.html");
    auto empty = table.find("/empty.txt");
    ASSERT_TRUE(empty.has_value());
    EXPECT_TRUE(empty->bytes.empty());
}

TEST(AssetTable, EmptyTableFindsNothing) { EXPECT_FALSE(AssetTable({}).find("/").has_value()); }

}  // namespace
}  // namespace hadrel::shell
