#include "launch/last_played.hpp"

#include <ctime>

#include "host/local_time.hpp"
#include "instances/instance_record.hpp"

namespace hadrel {

std::string local_date_time_now() {
    const std::tm local = host::local_time(std::time(nullptr));
    char text[32];
    const std::size_t n = std::strftime(text, sizeof text, "%d.%m.%Y %H:%M", &local);
    return std::string(text, n);
}

void record_last_played(AppState& state, const std::filesystem::path& instance_folder, const Instance& fallback,
                        const std::string& when) {
    const auto held = state.instance_folders.lock(instance_folder);
    Instance record = fallback;
    if (auto stored = read_instance_record(instance_folder)) record = std::move(*stored);
    record.lastPlayed = when;
    (void)write_instance_file(instance_folder, record);
}

}  // namespace hadrel
