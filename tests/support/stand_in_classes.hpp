#pragma once
// The stand-in programs written in Java (tests/fixtures/*.java), compiled once per build into the
// folder HADREL_STAND_IN_CLASSES; tests pack the jars they need from its class files in memory,
// without starting a JVM.

#include <filesystem>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "host/file_io.hpp"
#include "support/archive_maker.hpp"

namespace hadrel::testing {

inline std::filesystem::path stand_in_classes_dir() { return HADREL_STAND_IN_CLASSES; }

// A jar holding the named classes (nested classes "Name$Inner" are named too); with a
// `main_class`, its manifest names it.
inline std::string stand_in_jar(const std::vector<std::string>& class_names, const std::string& main_class = {}) {
    std::vector<FixtureEntry> entries;
    std::string manifest = "Manifest-Version: 1.0\r\n";
    if (!main_class.empty()) manifest += "Main-Class: " + main_class + "\r\n";
    entries.push_back(folder_entry("META-INF/"));
    entries.push_back(file_entry("META-INF/MANIFEST.MF", manifest + "\r\n"));
    for (const std::string& name : class_names) {
        const auto file = stand_in_classes_dir() / (name + ".class");
        auto bytes = host::read_file(file);
        EXPECT_TRUE(bytes) << file << " (built with the tests from tests/fixtures)";
        entries.push_back(file_entry(name + ".class", bytes.value_or("")));
    }
    return make_archive(ArchiveFormat::zip_deflated, entries);
}

}  // namespace hadrel::testing
