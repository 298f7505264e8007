#include "app/app_handle.hpp"

#include "host/data_dir.hpp"

namespace hadrel {

Expected<std::filesystem::path> AppHandle::app_data_dir() const {
    auto base = host::user_data_dir();
    if (!base) return std::unexpected(new_launcher_error(ErrorCode::path_error, "unknown path"));
    return *base / "com.hadrel.launcher";
}

}  // namespace hadrel
