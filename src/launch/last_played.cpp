#include "launch/last_played.hpp"

#include <ctime>

#include "host/local_time.hpp"

namespace hadrel {

std::string local_date_time_now() {
    const std::tm local = host::local_time(std::time(nullptr));
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return std::string(text, n);
}

void record_last_played(InstanceStore& instances, const std::filesystem::path& instance_folder,
                        const Instance& fallback, const std::string& when) {
    (void)instances.update(
        instance_folder,
        [&](Instance& record) -> Expected<void> {
            record.lastPlayed = when;
            return {};
        },
        fallback);
}

}  // namespace hadrel
