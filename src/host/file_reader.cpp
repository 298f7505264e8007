#include "host/file_reader.hpp"

#include <array>
#include <string>

#include "host/file_io.hpp"

namespace hadrel::host {

Expected<std::string> read_file(const std::filesystem::path& path) {
    auto reader = FileReader::open(path);
    if (!reader) return std::unexpected(reader.error());
    std::string out;
    std::array<char, 65536> buffer;
    for (;;) {
        auto n = reader->read(buffer);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) return out;
        out.append(buffer.data(), *n);
    }
}

}  // namespace hadrel::host
