// The web view composites on the GPU only where a DRM render node exists.

#include <fstream>
#include <gtest/gtest.h>

#include "shell/render_mode.hpp"
#include "support/temp_dir.hpp"

namespace hadrel::shell {
namespace {

TEST(RenderMode, ARenderNodeMeansAGpu) {
    struct Row {
        const char* name;
        std::vector<const char*> entries;
        bool gpu;
    };
    const Row rows[] = {
        {"render node beside the primary node", {"card0", "renderD128"}, true},
        {"primary node only (display without rendering)", {"card0", "by-path"}, false},
        {"empty folder", {}, false},
    };
    for (const auto& row : rows) {
        testing::TempDir dri;
        for (const char* entry : row.entries) std::ofstream(dri / entry).put('\n');
        EXPECT_EQ(has_gpu_render_node(dri.path()), row.gpu) << row.name;
    }
    testing::TempDir none;
    EXPECT_FALSE(has_gpu_render_node(none / "dri")) << "no folder at all (containers, Xvfb machines)";
}

}  // namespace
}  // namespace hadrel::shell
