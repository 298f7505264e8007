#include "host/local_time.hpp"

namespace hadrel::host {

std::tm local_time(std::time_t when) {
    std::tm local{};
    if (::localtime_s(&local, &when) != 0) return std::tm{};
    return local;
}

}  // namespace hadrel::host
