#include "host/stale_temporaries.hpp"

#include <windows.h>

namespace hadrel::host {

bool is_file_older_than_program(const std::filesystem::path& entry) {
    // The attributes of the name itself: a link or junction is a reparse point, never followed.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!::GetFileAttributesExW(entry.c_str(), GetFileExInfoStandard, &data)) return false;
    constexpr DWORD kNotAFile = FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_REPARSE_POINT | FILE_ATTRIBUTE_DEVICE;
    if (data.dwFileAttributes & kNotAFile) return false;
    FILETIME created{}, exited{}, kernel{}, user{};
    if (!::GetProcessTimes(::GetCurrentProcess(), &created, &exited, &kernel, &user)) return false;
    return ::CompareFileTime(&data.ftLastWriteTime, &created) < 0;
}

}  // namespace hadrel::host
