#include "net/http_error.hpp"

namespace hadrel {

LauncherError launcher_error_from_http(const net::HttpError& e) {
    if (e.cancelled) return launch_cancelled_error();
    return LauncherError{ErrorCode::network_error, e.text};
}

}  // namespace hadrel
