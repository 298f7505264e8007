#pragma once
// A library file with an empty address: a mod loader's installer steps make it, nothing downloads it.

#include <filesystem>
#include <string>

namespace hadrel {

struct ProducedLibrary {
    std::string name;            // the library's name
    std::string relative;        // its path under the libraries folder, as the record gives it
    std::filesystem::path path;  // the file
    std::string sha1;            // empty when the record gives none
};

}  // namespace hadrel
