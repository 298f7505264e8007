#include "loaders/loader_steps_mark.hpp"

#include "host/file_io.hpp"
#include "host/path_text.hpp"
#include "host/sha1.hpp"

namespace hadrel {

bool loader_steps_marked(const std::filesystem::path& instance_folder, std::string_view installer_sha1) {
    auto text = host::read_file(instance_folder / kLoaderStepsMarkFileName);
    if (!text) return false;
    auto mark = json::read_document<LoaderStepsMark>(*text);
    if (!mark || !sha1_equal(mark->installerSha1, installer_sha1)) return false;
    for (const auto& [file, sha1] : mark->files) {
        auto digest = file_sha1_hex(host::path_from_utf8(file));
        if (!digest || !sha1_equal(*digest, sha1)) return false;
    }
    return true;
}

Expected<void> write_loader_steps_mark(const std::filesystem::path& instance_folder, const LoaderStepsMark& mark) {
    return host::write_file_atomic(instance_folder / kLoaderStepsMarkFileName, json::write_pretty(mark));
}

}  // namespace hadrel
