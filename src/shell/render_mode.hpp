#pragma once
// Whether the web view should composite its layers on the GPU. Without a GPU the compositor runs on
// a software OpenGL (Mesa's llvmpipe), where every new layer and every animation frame costs
// several cores; painting without compositing on the CPU costs a fraction of that.

#include <filesystem>

namespace hadrel::shell {

// True when the folder (normally /dev/dri) holds a DRM render node ("renderD128" and so on), that
// is, when a GPU can render for this process.
bool has_gpu_render_node(const std::filesystem::path& dri_folder);

}  // namespace hadrel::shell
