#include "host/local_time.hpp"

namespace hadrel::host {

std::tm local_time(std::time_t when) {
    std::tm local{};
    if (!::localtime_r(&when, &local)) return std::tm{};
    return local;
}

}  // namespace hadrel::host
