#pragma once
// The stand-in step of a mod loader's installer (tests/fixtures/StandInProcessor.java), packed from
// the classes compiled with the tests.

#include <string>

#include "support/stand_in_classes.hpp"

namespace hadrel::testing {

struct StandInProcessorJars {
    std::string runnable;      // Main-Class: StandInProcessor
    std::string without_main;  // the same class, no Main-Class in its manifest
};

inline StandInProcessorJars build_stand_in_processor() {
    return {stand_in_jar({"StandInProcessor"}, "StandInProcessor"), stand_in_jar({"StandInProcessor"})};
}

}  // namespace hadrel::testing
