#include "shell/render_mode.hpp"

#include <string_view>
#include <system_error>

#include "host/path_text.hpp"

namespace hadrel::shell {

bool has_gpu_render_node(const std::filesystem::path& dri_folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dri_folder, ec), end; !ec && it != end; it.increment(ec))
        if (host::path_to_utf8_lossy(it->path().filename()).starts_with("renderD")) return true;
    return false;
}

}  // namespace hadrel::shell
