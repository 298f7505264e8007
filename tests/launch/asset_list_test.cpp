// The asset objects of an index as downloads.

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "host/file_io.hpp"
#include "launch/asset_list.hpp"
#include "net/http_client.hpp"
#include "support/system_error.hpp"
#include "support/temp_dir.hpp"
#include "support/version_fixtures.hpp"

namespace hadrel::testing {
namespace {

constexpr std::string_view kStore = "https://resources.example";

TEST(BuildAssetList, OneItemPerObjectFile) {
    const AssetIndex index{{
        {"a/first.ogg", {"bdf48ef6b5d0d23bbb02e17d04865216179f510a", 3665}},
        {"b/same-hash.ogg", {"bdf48ef6b5d0d23bbb02e17d04865216179f510a", 3665}},
        {"c/upper.png", {"1A43AC5DA4BA5EF5BF6C8A2AB1CB6D9E1E5B1A8B", 10}},
        {"d/one-char", {"a", 1}},
        {"e/empty", {"", 1}},
        {"f/two-chars", {"ab", 2}},
        {"g/not-hex", {"zz12", 1}},
        {"h/escape", {"../../etc", 1}},
        {"i/separator", {"ab/cd", 1}},
    }};
    std::vector<std::string> skipped;
    const auto items = build_asset_list(index, "/mc/assets/objects", kStore, &skipped);
    ASSERT_EQ(items.size(), 3u);
    EXPECT_EQ(skipped, (std::vector<std::string>{"Ассет d/one-char пропущен: недопустимый хеш «a»",
                                                 "Ассет e/empty пропущен: недопустимый хеш «»",
                                                 "Ассет g/not-hex пропущен: недопустимый хеш «zz12»",
                                                 "Ассет h/escape пропущен: недопустимый хеш «../../etc»",
                                                 "Ассет i/separator пропущен: недопустимый хеш «ab/cd»"}));
    EXPECT_EQ(items[0].url, "https://resources.example/bd/bdf48ef6b5d0d23bbb02e17d04865216179f510a");
    EXPECT_EQ(items[0].path, std::filesystem::path("/mc/assets/objects/bd/bdf48ef6b5d0d23bbb02e17d04865216179f510a"));
    EXPECT_EQ(items[0].sha1, "bdf48ef6b5d0d23bbb02e17d04865216179f510a");
    EXPECT_EQ(items[0].name, "a/first.ogg");
    EXPECT_EQ(items[0].size, 3665u);
    EXPECT_EQ(items[1].name, "c/upper.png");
    EXPECT_EQ(items[1].path, std::filesystem::path("/mc/assets/objects/1A/1A43AC5DA4BA5EF5BF6C8A2AB1CB6D9E1E5B1A8B"));
    EXPECT_EQ(items[2].url, "https://resources.example/ab/ab");
    EXPECT_EQ(items[2].path, std::filesystem::path("/mc/assets/objects/ab/ab"));
}

TEST(ReadAssetList, ReadsTheIndexFile) {
    TempDir dir;
    ASSERT_TRUE(host::write_file(dir / "17.json", kSmallAssetIndex));
    const auto items = read_asset_list(dir / "17.json", dir / "objects", kStore);
    ASSERT_TRUE(items) << items.error().message;
    EXPECT_EQ(items->size(), 3u);
}

TEST(ReadAssetList, Failures) {
    TempDir dir;
    ASSERT_TRUE(host::write_file(dir / "bad.json", R"({"objects":{"x":{"hash":"ab"}}})"));
    ASSERT_TRUE(host::write_file(dir / "latin1.json", "{\"objects\":{\"\xe9\":{\"hash\":\"ab\",\"size\":1}}}"));

    const auto missing = read_asset_list(dir / "missing.json", dir / "objects", kStore);
    ASSERT_FALSE(missing);
    EXPECT_EQ(missing.error(),
              new_launcher_error(ErrorCode::io_error,
                                 system_error_text(std::errc::no_such_file_or_directory, kWinFileNotFound)));

    const auto bad = read_asset_list(dir / "bad.json", dir / "objects", kStore);
    ASSERT_FALSE(bad);
    EXPECT_EQ(bad.error().code, ErrorCode::parse_error);
    EXPECT_TRUE(bad.error().message.starts_with("missing field `size`")) << bad.error().message;

    const auto latin1 = read_asset_list(dir / "latin1.json", dir / "objects", kStore);
    ASSERT_FALSE(latin1);
    EXPECT_EQ(latin1.error().code, ErrorCode::io_error);

    // An index past the document limit is refused before it is read (a sparse file: no disk used).
    {
        const auto huge = dir / "huge.json";
        ASSERT_TRUE(host::write_file(huge, "{}"));
        std::filesystem::resize_file(huge, net::kDocumentLimit + 1);
    }
    const auto huge = read_asset_list(dir / "huge.json", dir / "objects", kStore);
    ASSERT_FALSE(huge);
    EXPECT_EQ(huge.error(), new_launcher_error(ErrorCode::network_error, "error decoding response body"));
}

}  // namespace
}  // namespace hadrel::testing
