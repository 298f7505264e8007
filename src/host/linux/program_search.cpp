#include "host/linux/program_search.hpp"
#include "host/linux/errno_error.hpp"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <string>
#include <string_view>

namespace hadrel::host {
namespace {

std::string default_search_path() {
    const std::size_t n = ::confstr(_CS_PATH, nullptr, 0);
    if (n == 0) return "/bin:/usr/bin";
    std::string path(n, '\0');
    ::confstr(_CS_PATH, path.data(), n);
    path.resize(n - 1);
    return path;
}

}  // namespace

std::expected<std::filesystem::path, std::error_code> resolve_program(const std::filesystem::path& program) {
    const std::string& text = program.native();
    if (text.empty()) return std::unexpected(errno_code(ENOENT));
    if (text.find('/') != std::string::npos) {
        if (program.is_absolute()) return program;
        std::error_code ec;
        auto absolute = std::filesystem::absolute(program, ec);
        if (ec) return std::unexpected(ec);
        return absolute;
    }

    const char* env = std::getenv("PATH");
    const std::string search = env ? std::string(env) : default_search_path();
    bool denied = false;
    std::string_view rest = search;
    for (;;) {
        const std::size_t colon = rest.find(':');
        const std::string_view folder = rest.substr(0, colon);
        if (!folder.empty() && folder.front() == '/') {
            const std::filesystem::path candidate = std::filesystem::path(folder) / program;
            struct stat st {};
            if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode)) {
                if (::access(candidate.c_str(), X_OK) == 0) return candidate;
                denied = true;
            }
        }
        if (colon == std::string_view::npos) break;
        rest.remove_prefix(colon + 1);
    }
    return std::unexpected(errno_code(denied ? EACCES : ENOENT));
}

}  // namespace hadrel::host
