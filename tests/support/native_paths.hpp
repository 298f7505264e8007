#pragma once
// Paths the tests write with "/", as this system writes them: with "\" on Windows. Code that
// joins a path joins it with the system's separator, so the expectations follow the system.

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "host/path_text.hpp"

namespace hadrel::testing {

inline std::string native_path_text(std::string text) {
#ifdef _WIN32
    std::replace(text.begin(), text.end(), '/', '\\');
#endif
    return text;
}

inline std::filesystem::path native_path(const std::string& text) {
    return host::path_from_utf8(native_path_text(text));
}

inline std::vector<std::string> native_path_texts(std::vector<std::string> texts) {
    for (std::string& text : texts) text = native_path_text(std::move(text));
    return texts;
}

}  // namespace hadrel::testing
