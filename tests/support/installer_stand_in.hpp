#pragma once
// The stand-in step of a mod loader's installer, compiled from tests/fixtures/StandInProcessor.java
// with the machine's javac and jar, as the stand-in game is.

#include <filesystem>
#include <string>

#include <gtest/gtest.h>

#include "host/file_io.hpp"
#include "support/launch_services.hpp"

namespace hadrel::testing {

struct StandInProcessorJars {
    std::string runnable;         // Main-Class: StandInProcessor
    std::string without_main;     // the same class, no Main-Class in its manifest
};

inline StandInProcessorJars build_stand_in_processor(const std::filesystem::path& work) {
    const auto source =
        std::filesystem::path(__FILE__).parent_path().parent_path() / "fixtures" / "StandInProcessor.java";
    const auto classes = work / "processor-classes";
    std::filesystem::create_directories(classes);
    EXPECT_TRUE(run_tool("/usr/bin/javac", {"-d", classes.string(), source.string()})) << source;
    EXPECT_TRUE(run_tool("/usr/bin/jar", {"cfe", (work / "processor.jar").string(), "StandInProcessor", "-C",
                                          classes.string(), "StandInProcessor.class"}));
    EXPECT_TRUE(run_tool("/usr/bin/jar", {"cf", (work / "no-main.jar").string(), "-C", classes.string(),
                                          "StandInProcessor.class"}));
    return {host::read_file(work / "processor.jar").value_or(""), host::read_file(work / "no-main.jar").value_or("")};
}

}  // namespace hadrel::testing
