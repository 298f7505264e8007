#pragma once
// The mark that an install's processing steps have all run: written after the last of them
// succeeded, removed by every new install. It names the installer it was made for and holds each
// file the steps wrote with its SHA-1, so that a file deleted or damaged later makes the steps run
// again; steps that name no outputs of their own (NeoForge's) are otherwise blind to that.

#include <filesystem>
#include <map>
#include <string>
#include <string_view>
#include <tuple>

#include "base/error.hpp"
#include "json/json.hpp"

namespace hadrel {

inline constexpr std::string_view kLoaderStepsMarkFileName = "modloader-steps.json";

struct LoaderStepsMark {
    std::string installerSha1;
    std::map<std::string, std::string> files;  // path text -> SHA-1

    static constexpr std::string_view json_name = "LoaderStepsMark";
    static constexpr auto json_fields() {
        using json::field;
        return std::tuple{field("installerSha1", &LoaderStepsMark::installerSha1),
                          field("files", &LoaderStepsMark::files)};
    }
    friend bool operator==(const LoaderStepsMark&, const LoaderStepsMark&) = default;
};

// True when the instance holds a mark for this installer and every file it lists is there with
// its SHA-1. Anything unreadable counts as no mark.
bool loader_steps_marked(const std::filesystem::path& instance_folder, std::string_view installer_sha1);

Expected<void> write_loader_steps_mark(const std::filesystem::path& instance_folder, const LoaderStepsMark& mark);

}  // namespace hadrel
