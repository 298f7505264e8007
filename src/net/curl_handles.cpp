#include "net/curl_handles.hpp"

#include <mutex>

namespace hadrel::net {

void ensure_curl_initialized() {
    static std::once_flag once;
    std::call_once(once, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });
}

}  // namespace hadrel::net
