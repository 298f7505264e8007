#pragma once
// The program the process tests start (tests/support/test_child.cpp lists what it does).

#include <filesystem>
#include <string>
#include <vector>

#include "host/process.hpp"

namespace hadrel::testing {

inline std::filesystem::path test_child_program() {
#ifdef _WIN32
    // The build's path is a Linux path; Wine shows the Linux root as drive Z:.
    return std::filesystem::path("Z:" HADREL_TEST_CHILD).make_preferred();
#else
    return HADREL_TEST_CHILD;
#endif
}

// The program's file name on this system, for copies of it ("tool" or "tool.exe").
inline std::filesystem::path program_file_name(const std::string& name) {
    return std::filesystem::path(name).replace_extension(test_child_program().extension());
}

inline host::ProcessSpec test_child(std::vector<std::string> args) {
    host::ProcessSpec spec;
    spec.program = test_child_program();
    spec.args = std::move(args);
    return spec;
}

}  // namespace hadrel::testing
