#include "shell/render_mode.hpp"

#include <string_view>
#include <system_error>

namespace hadrel::shell {

bool has_gpu_render_node(const std::filesystem::path& dri_folder) {
    std::error_code ec;
    for (std::filesystem::directory_iterator it(dri_folder, ec), end; !ec && it != end; it.increment(ec))
        if (std::string_view(it->path().filename().native()).starts_with("renderD")) return true;
    return false;
}

}  // namespace hadrel::shell
