#pragma once
// SHA-1 digests as 40 lower-case hexadecimal digits, computed as the bytes go by.

#include <filesystem>
#include <memory>
#include <string>
#include <string_view>

#include "base/error.hpp"

namespace hadrel {

class Sha1 {
public:
    Sha1();
    ~Sha1();
    Sha1(const Sha1&) = delete;
    Sha1& operator=(const Sha1&) = delete;

    void update(std::string_view bytes);
    // The digest of everything given so far; the digest is finished afterwards.
    std::string hex();

private:
    struct State;
    std::unique_ptr<State> state_;
};

// The digest of bytes already in memory.
std::string bytes_sha1_hex(std::string_view bytes);

// Whether two hexadecimal digests are the same: the same length, and the same bytes once 'A' to
// 'Z' are read as 'a' to 'z'. Nothing else is normalised.
bool sha1_equal(std::string_view a, std::string_view b);

// The SHA-1 of the whole file, read piece by piece (memory does not grow with the file).
// "IO_ERROR" with the system's text when the file cannot be read (a folder included).
Expected<std::string> file_sha1_hex(const std::filesystem::path& path);

}  // namespace hadrel
