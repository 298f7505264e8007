// A JDK put in place of an earlier one of the same name: the earlier one is never left half
// removed, whether or not it can be moved aside, and what stays aside goes at a later start.

#ifdef _WIN32
#include <windows.h>
#endif

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "host/file_io.hpp"
#include "host/platform.hpp"
#include "java/jdk_staging.hpp"
#include "support/archive_maker.hpp"
#include "support/folder_snapshot.hpp"
#include "support/temp_dir.hpp"
#include "support/this_system.hpp"

namespace hadrel::testing {
namespace {

namespace fs = std::filesystem;

constexpr const char* kTop = "jdk-21.0.5+11";

// The earlier JDK: what a running game holds open (java.exe, jvm.dll, lib/modules) and what it
// does not (conf/, legal/, release), which is what a removal file by file would take.
const std::map<std::string, std::string> kEarlier = {
    {"bin/java.exe", "earlier java"},
    {"bin/server/jvm.dll", "earlier jvm"},
    {"conf/security/java.security", "earlier security"},
    {"legal/java.base/LICENSE", "earlier licence"},
    {"lib/modules", "earlier modules"},
    {"release", "JAVA_VERSION=\"21.0.1\""},
};
// The new one has fewer files: none of the earlier one's may linger beside them.
const std::map<std::string, std::string> kNew = {
    {"bin/java.exe", "new java"},
    {"conf/security/java.security", "new security"},
    {"lib/modules", "new modules"},
    {"release", "JAVA_VERSION=\"21.0.5\""},
};

// The snapshot (support/folder_snapshot.hpp) a JDK folder holding these files gives.
std::map<std::string, std::string> snapshot_of(const std::map<std::string, std::string>& files) {
    std::map<std::string, std::string> out;
    for (const auto& [name, content] : files) {
        fs::path path(name);
        out[path.make_preferred().string()] = content;
        for (path = path.parent_path(); !path.empty(); path = path.parent_path()) out[path.string()] = "<folder>";
    }
    return out;
}

class JdkReplacementTest : public ::testing::Test {
protected:
    JdkReplacementTest() {
        std::vector<FixtureEntry> entries;
        for (const auto& [name, content] : kNew) entries.push_back(file_entry(std::string(kTop) + "/" + name, content));
        EXPECT_TRUE(host::write_file(archive(), make_archive(ArchiveFormat::zip_deflated, entries)));
        for (const auto& [name, content] : kEarlier) {
            EXPECT_TRUE(host::create_dirs((jdk() / name).parent_path()));
            EXPECT_TRUE(host::write_file(jdk() / name, content));
        }
        EXPECT_EQ(folder_snapshot(jdk()), snapshot_of(kEarlier));
    }

    fs::path java_dir() const { return dir_.path() / "java"; }
    fs::path jdk() const { return java_dir() / kTop; }
    fs::path archive() const { return dir_.path() / "jdk-21.zip"; }
    fs::path replaced() const { return java_dir() / kJdkReplacedFolder; }
    Expected<std::vector<fs::path>> unpack() const {
        return unpack_jdk_into_place(archive(), java_dir(), host::current_platform());
    }
    // The file of the earlier JDK wherever it was moved aside to; empty when it is nowhere there.
    fs::path aside(const std::string& name) const {
        std::error_code ec;
        for (fs::directory_iterator it(replaced(), ec); !ec && it != fs::directory_iterator(); it.increment(ec))
            if (fs::exists(it->path() / kTop / name)) return it->path() / kTop / name;
        return {};
    }

    TempDir dir_;
};

TEST_F(JdkReplacementTest, TheEarlierJdkGivesWayWholeAndGoes) {
    const auto placed = unpack();
    ASSERT_TRUE(placed) << placed.error().message;
    EXPECT_EQ(*placed, std::vector<fs::path>{jdk()});
    EXPECT_EQ(folder_snapshot(jdk()), snapshot_of(kNew));
    EXPECT_FALSE(fs::exists(java_dir() / kJdkStagingFolder));
    EXPECT_FALSE(fs::exists(replaced())) << "the earlier JDK is removed once the new one is in place";
}

// A file where the folder for moved-aside JDKs goes: the earlier JDK cannot be moved aside, and
// stays as it was.
TEST_F(JdkReplacementTest, AnEarlierJdkThatCannotBeMovedAsideStaysWhole) {
    ASSERT_TRUE(host::write_file(replaced(), "a file in the way"));
    const auto placed = unpack();
    ASSERT_FALSE(placed);
    EXPECT_EQ(placed.error().code, ErrorCode::io_error) << placed.error().message;
    EXPECT_EQ(folder_snapshot(jdk()), snapshot_of(kEarlier));
    EXPECT_FALSE(fs::exists(java_dir() / kJdkStagingFolder));
}

// Earlier JDKs moved aside and left there (still in use then) go at a later start; the JDKs in
// place and the rest of the java folder stay.
TEST_F(JdkReplacementTest, WhatStayedAsideGoesAtALaterStart) {
    for (const char* holder : {"1", "2"}) {
        ASSERT_TRUE(host::create_dirs(replaced() / holder / kTop / "lib"));
        ASSERT_TRUE(host::write_file(replaced() / holder / kTop / "lib" / "modules", "old"));
    }
    remove_replaced_jdks(java_dir());
    EXPECT_FALSE(fs::exists(replaced()));
    EXPECT_EQ(folder_snapshot(jdk()), snapshot_of(kEarlier));
    EXPECT_TRUE(fs::exists(archive()));
    remove_replaced_jdks(java_dir());  // nothing there: nothing happens
    EXPECT_EQ(folder_snapshot(jdk()), snapshot_of(kEarlier));
}

#ifdef _WIN32
// A file opened as a running program holds its own: others may read and write it, but not delete
// or rename it (no FILE_SHARE_DELETE).
class HeldOpen {
public:
    explicit HeldOpen(const fs::path& file)
        : handle_(::CreateFileW(file.c_str(), GENERIC_READ, FILE_SHARE_READ | FILE_SHARE_WRITE, nullptr, OPEN_EXISTING,
                                FILE_ATTRIBUTE_NORMAL, nullptr)) {}
    HeldOpen(const HeldOpen&) = delete;
    HeldOpen& operator=(const HeldOpen&) = delete;
    ~HeldOpen() { close(); }
    bool held() const { return handle_ != INVALID_HANDLE_VALUE; }
    void close() {
        if (held()) ::CloseHandle(handle_);
        handle_ = INVALID_HANDLE_VALUE;
    }

private:
    HANDLE handle_;
};
#endif

// The game runs on the earlier JDK while a JDK of the same name is installed. Windows refuses to
// move a folder with a file in use: the earlier JDK stays whole and the failure says it is in use.
// Where the system lets the folder move (Wine does), the new JDK is whole in its place, the earlier
// one went aside whole, and what of it could not be removed goes at a later start. Either way no
// JDK is left half removed, as one removed file by file would be (its unused files gone, the held
// one left, the install failed, and the rest still answering "-version").
TEST_F(JdkReplacementTest, AJdkInUseIsNeverLeftHalfRemoved) {
#ifndef _WIN32
    GTEST_SKIP() << "only Windows keeps a file held open without delete sharing from being removed";
#else
    HeldOpen game(jdk() / "lib" / "modules");
    ASSERT_TRUE(game.held());
    const auto placed = unpack();
    if (!placed) {
        RecordProperty("outcome", "refused");
        EXPECT_EQ(placed.error().code, ErrorCode::java_install_failed) << placed.error().message;
        EXPECT_NE(placed.error().message.find("используется (например, запущенной игрой)"), std::string::npos)
            << placed.error().message;
        EXPECT_NE(placed.error().message.find(jdk().string()), std::string::npos) << placed.error().message;
        EXPECT_EQ(folder_snapshot(jdk()), snapshot_of(kEarlier)) << "the earlier JDK stays whole";
        EXPECT_FALSE(fs::exists(java_dir() / kJdkStagingFolder));
        return;
    }
    RecordProperty("outcome", "moved aside");
    EXPECT_EQ(folder_snapshot(jdk()), snapshot_of(kNew)) << "the new JDK is whole in place";
    const fs::path held = aside("lib/modules");
    ASSERT_FALSE(held.empty()) << "the file in use went aside with its folder";
    EXPECT_EQ(host::read_file(held).value_or(""), "earlier modules");

    game.close();
    remove_replaced_jdks(java_dir());
    EXPECT_FALSE(fs::exists(replaced()));
    EXPECT_EQ(folder_snapshot(jdk()), snapshot_of(kNew));
#endif
}

}  // namespace
}  // namespace hadrel::testing
