#include "host/archive_error.hpp"

namespace hadrel {

LauncherError launcher_error_from_zip(const host::ArchiveError& e) {
    return LauncherError{ErrorCode::unzip_error, e.text};
}

}  // namespace hadrel
