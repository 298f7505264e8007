// The instance store: the record's forms, the default instance, lookup by stored id and order.

#include "instances/instance_store.hpp"

#include <gtest/gtest.h>

#include <ostream>

#include "host/file_io.hpp"
#include "host/folder_listing.hpp"
#include "host/path_text.hpp"
#include "instances/instance_list.hpp"
#include "instances/instance_record.hpp"
#include "json/json.hpp"
#include "support/folder_snapshot.hpp"
#include "support/recording_sink.hpp"
#include "support/system_error.hpp"
#include "support/this_system.hpp"
#include "support/user_folders.hpp"

namespace hadrel::testing {
namespace {

// Every store call looks in instances(), the "instances" folder under app data. sink is declared
// before app because app is built on it, and members are initialized in declaration order.
class InstanceStoreTest : public ::testing::Test {
protected:
    std::filesystem::path instances() const { return folders.app_data() / "instances"; }
    // An instance folder with the given "instance.json" text.
    void put(const std::string& folder, const std::string& text) {
        ASSERT_TRUE(host::create_dirs(instances() / folder));
        ASSERT_TRUE(host::write_file(instances() / folder / "instance.json", text));
    }
    // Version, loader, count and lastPlayed are fixed, and the stored path "/p" points at no real
    // folder. Only the id and the name vary between tests.
    static std::string record(const std::string& id, const std::string& name = "N") {
        return serialize_instance(Instance{id, name, "1.20.1", "fabric", 3, "01.02.2024 10:00", "/p"});
    }

    UserFolders folders;
    RecordingSink sink;
    AppHandle app{sink};
};

// With no instances folder yet, the default instance gets mods, saves and config folders. Its
// record is indented by two spaces, lastPlayed is null, and path is the folder's own text as a
// JSON string.
TEST_F(InstanceStoreTest, DefaultInstanceOnEmptyFolderIsWrittenInNineLines) {
    ASSERT_TRUE(ensure_default_instance(app));
    const auto folder = instances() / "Hadrel Survival";
    for (const char* sub : {"mods", "saves", "config"}) EXPECT_TRUE(std::filesystem::is_directory(folder / sub)) << sub;
    EXPECT_EQ(*host::read_file(folder / "instance.json"),
              "{\n"
              "  \"id\": \"hadrel-survival\",\n"
              "  \"name\": \"Hadrel Survival\",\n"
              "  \"version\": \"1.21.1\",\n"
              "  \"loader\": \"vanilla\",\n"
              "  \"modsCount\": 0,\n"
              "  \"lastPlayed\": null,\n"
              "  \"path\": " + json::write_compact(json::Value(path_text(folder))) + "\n"
              "}");
    // The new instance is found through the id in its record.
    EXPECT_EQ(*load_instance(app, "hadrel-survival"), folder);
}

TEST_F(InstanceStoreTest, DefaultInstanceIsMadeOnceAndNotOverAnyEntry) {
    ASSERT_TRUE(ensure_default_instance(app));
    const auto file = instances() / "Hadrel Survival" / "instance.json";
    ASSERT_TRUE(host::write_file(file, record("hadrel-survival", "Renamed")));
    // The second call sees the folder already there and writes nothing, so the renamed record
    // stays byte for byte.
    ASSERT_TRUE(ensure_default_instance(app));
    EXPECT_EQ(*host::read_file(file), record("hadrel-survival", "Renamed"));
}

TEST_F(InstanceStoreTest, AnyEntryKeepsTheDefaultFromBeingMade) {
    // A plain file, an empty folder, and a half-made default instance (its "saves" never made).
    for (const std::string entry : {"file", "empty folder", "half-made default"}) {
        // Each entry kind starts from an empty instances folder, so one case's entry can't stand
        // in for the next.
        std::filesystem::remove_all(instances());
        ASSERT_TRUE(host::create_dirs(instances()));
        const bool made = entry == "file"           ? host::write_file(instances() / "notes.txt", "x").has_value()
                          : entry == "empty folder" ? host::create_dirs(instances() / "Something").has_value()
                                                    : host::create_dirs(instances() / "Hadrel Survival" / "mods").has_value();
        ASSERT_TRUE(made) << entry;
        const auto before = folder_snapshot(instances());
        ASSERT_TRUE(ensure_default_instance(app)) << entry;
        // The snapshot equality means ensure_default_instance neither adds nor completes anything
        // once any entry exists. So "hadrel-survival" is then not found, even in the half-made
        // folder, whose record was never written.
        EXPECT_EQ(folder_snapshot(instances()), before) << entry;
        const auto found = load_instance(app, "hadrel-survival");
        ASSERT_FALSE(found) << entry;
        EXPECT_EQ(found.error(), new_launcher_error(ErrorCode::instance_not_found, "Профиль hadrel-survival не найден"));
    }
}

TEST_F(InstanceStoreTest, UnusableInstancesFolderIsIoError) {
    ASSERT_TRUE(host::create_dirs(folders.app_data()));
    ASSERT_TRUE(host::write_file(instances(), "a file, not a folder"));
    // Both calls fail with io_error carrying the system's not_a_directory text.
    for (auto error : {ensure_default_instance(app).error(), load_instance(app, "x").error()}) {
        EXPECT_EQ(error.code, ErrorCode::io_error);
        EXPECT_EQ(error.message, system_error_text(std::errc::not_a_directory, kWinDirectory));
    }
}

TEST_F(InstanceStoreTest, LookupGoesByStoredIdNeverByFolderName) {
    put("alpha", record("beta"));
    put("broken", "{");
    ASSERT_TRUE(host::write_file(instances() / "loose.json", record("loose")));
    EXPECT_EQ(*load_instance(app, "beta"), instances() / "alpha");
    // The folder name alpha finds nothing because its record says beta, and case counts, so BETA
    // fails too. The unparsable record in "broken" and the loose.json directly under instances are
    // skipped.
    EXPECT_FALSE(load_instance(app, "alpha"));
    EXPECT_FALSE(load_instance(app, "BETA"));
    EXPECT_FALSE(load_instance(app, "broken"));
    EXPECT_FALSE(load_instance(app, "loose"));
}

// The stored `path` ("/p" here) is where the folder was once: every reader takes the folder the
// record sits in, so an instance moved with its data folder stays whole.
TEST_F(InstanceStoreTest, ARecordIsWhereItsFolderIsWhateverItsPathSays) {
    put("alpha", record("beta"));
    const std::string here = path_text(instances() / "alpha");
    auto read = read_instance_record(instances() / "alpha");
    ASSERT_TRUE(read);
    // The record read back carries the folder's own path, not the "/p" stored in it, and
    // list_instances gives the same.
    EXPECT_EQ(read->path, here);
    auto listed = list_instances(app);
    ASSERT_TRUE(listed);
    ASSERT_EQ(listed->size(), 1u);
    EXPECT_EQ(listed->front().path, here);
}

TEST_F(InstanceStoreTest, IdsThatLookLikePathsFindNothingAndWriteNothing) {
    put("alpha", record("alpha"));
    // Files that an id joined onto a path would reach.
    ASSERT_TRUE(host::write_file(folders.app_data() / "instance.json", record("..")));
    ASSERT_TRUE(host::create_dirs(folders.app_data() / "outside"));
    ASSERT_TRUE(host::write_file(folders.app_data() / "outside" / "instance.json", record("../outside")));
    const auto before = folder_snapshot(folders.root());
    // Records carrying these very ids sit where joining the id onto the instances folder would
    // lead, so a lookup that built a path would find them. Each id, the empty one included, must
    // give the not-found message with the id in it. The whole-root snapshot shows no lookup wrote
    // anything.
    for (const char* id : {"..", "../outside", "..\\outside", "alpha/", "./alpha", "alpha\\..", ""}) {
        const auto found = load_instance(app, id);
        ASSERT_FALSE(found) << id;
        EXPECT_EQ(found.error().message, fmt::format("Профиль {} не найден", id));
    }
    EXPECT_EQ(folder_snapshot(folders.root()), before);
}

TEST_F(InstanceStoreTest, SameIdInTwoFoldersGivesTheFirstListed) {
    put("one", record("twin", "One"));
    put("two", record("twin", "Two"));
    const auto listing = host::list_folder(instances());
    ASSERT_TRUE(listing);
    // With two records sharing an id, the winner is the first entry host::list_folder gives, so
    // the test asks list_folder for that order instead of assuming one.
    EXPECT_EQ(*load_instance(app, "twin"), listing->entries.front().path());
}

// One parameterized case: the text to read and either its compact re-serialization or the error's
// display text.
struct Document {
    const char* what;
    std::string text;
    std::string expected;  // the compact record, or the failure text
};

// Makes gtest name a failing case by its label instead of printing the struct's bytes.
void PrintTo(const Document& d, std::ostream* os) { *os << d.what; }

const std::string kFull =
    R"({"id":"a","name":"A","version":"1.21","loader":"vanilla","modsCount":2,"lastPlayed":"03.04.2024 05:06","path":"/x"})";

// Both the object form and a seven-element array in field order are accepted. Extra keys are
// ignored and an absent lastPlayed becomes null. A byte-order mark, a missing field, a repeated
// key, a negative, over-32-bit or fractional count are refused. The column is that of the token's
// last character: 27 is the closing quote of the second "name", and 64 the closing brace when
// loader is missing.
const Document kDocuments[] = {
    {"full record", kFull, kFull},
    {"array form", R"(["a","A","1.21","vanilla",2,null,"/x"])",
     R"({"id":"a","name":"A","version":"1.21","loader":"vanilla","modsCount":2,"lastPlayed":null,"path":"/x"})"},
    {"extra key, lastPlayed absent", R"({"id":"a","name":"A","version":"1.21","loader":"vanilla","modsCount":2,"path":"/x","x":[1]})",
     R"({"id":"a","name":"A","version":"1.21","loader":"vanilla","modsCount":2,"lastPlayed":null,"path":"/x"})"},
    {"byte-order mark", "\xEF\xBB\xBF" + kFull, "expected value at line 1 column 1"},
    {"no loader", R"({"id":"a","name":"A","version":"1.21","modsCount":2,"path":"/x"})",
     "missing field `loader` at line 1 column 64"},
    {"negative count", R"({"id":"a","name":"A","version":"1","loader":"v","modsCount":-1,"path":"/x"})",
     "invalid value: integer `-1`, expected u32 at line 1 column 62"},
    {"count past 32 bits", R"({"id":"a","name":"A","version":"1","loader":"v","modsCount":4294967296,"path":"/x"})",
     "invalid value: integer `4294967296`, expected u32 at line 1 column 70"},
    {"fractional count", R"({"id":"a","name":"A","version":"1","loader":"v","modsCount":3.0,"path":"/x"})",
     "invalid type: floating point `3.0`, expected u32 at line 1 column 63"},
    {"name twice", R"({"id":"a","name":"A","name":"B","version":"1","loader":"v","modsCount":0,"path":"/x"})",
     "duplicate field `name` at line 1 column 27"},
};

class InstanceDocument : public ::testing::TestWithParam<Document> {};

TEST_P(InstanceDocument, ReadsOnlyWholeValidRecords) {
    const auto read = deserialize_instance(GetParam().text);
    // Writing a parsed record out again gives its compact form, so one string comparison covers
    // success and failure alike.
    EXPECT_EQ(read ? serialize_instance(*read) : read.error().display(), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(Cases, InstanceDocument, ::testing::ValuesIn(kDocuments));

TEST(InstanceOrder, SortsByNameBytesAndKeepsEqualNamesInOrder) {
    std::vector<Instance> list;
    for (const char* name : {"b", "a", "alpha", "B", "Zeta", "é", "a", "ab"})
        list.push_back(Instance{std::to_string(list.size()), name, "", "", 0, std::nullopt, ""});
    sort_instances_by_name(list);
    std::vector<std::string> order;
    for (const auto& i : list) order.push_back(i.name + "#" + i.id);
    // Order is by the raw UTF-8 bytes of the name. Uppercase comes before lowercase, and a prefix
    // before its extensions (a, ab, alpha). é's two-byte encoding falls after every ASCII letter.
    // The two "a" keep input order, ids 1 then 6, so the sort is stable.
    EXPECT_EQ(order, (std::vector<std::string>{"B#3", "Zeta#4", "a#1", "a#6", "ab#7", "alpha#2", "b#0", "é#5"}));
}

TEST(PathText, ReplacesBytesThatAreNotUtf8) {
    // A Windows name is UTF-16: an unpaired surrogate is what is not Unicode there.
    const std::filesystem::path path =
        on_windows() ? std::filesystem::path(std::wstring(L"/data/\u041C\u0438\u0440/") + wchar_t(0xDC00) + L"x")
                     : std::filesystem::path("/data/Мир/\xFF" "x");
    // On either system the bad unit becomes the Unicode replacement character, and the readable
    // parts are kept.
    EXPECT_EQ(path_text(path), "/data/Мир/\xEF\xBF\xBD" "x");
}

}  // namespace
}  // namespace hadrel::testing
