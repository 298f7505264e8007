#include "host/file_io.hpp"
#include "host/windows/win32_error.hpp"

#include <windows.h>

#include <string>

#include "host/unique_file.hpp"

namespace hadrel::host {
namespace {

class Handle {
public:
    explicit Handle(HANDLE h) : h_(h) {}
    Handle(const Handle&) = delete;
    Handle& operator=(const Handle&) = delete;
    ~Handle() {
        if (h_ != INVALID_HANDLE_VALUE) CloseHandle(h_);
    }
    HANDLE get() const { return h_; }
    bool valid() const { return h_ != INVALID_HANDLE_VALUE; }

private:
    HANDLE h_;
};

Expected<void> write_to(const std::filesystem::path& path, std::string_view bytes) {
    Handle file(CreateFileW(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
    if (!file.valid()) return std::unexpected(last_error());
    while (!bytes.empty()) {
        DWORD written = 0;
        const DWORD chunk = bytes.size() > 1u << 30 ? 1u << 30 : static_cast<DWORD>(bytes.size());
        if (!WriteFile(file.get(), bytes.data(), chunk, &written, nullptr)) return std::unexpected(last_error());
        bytes.remove_prefix(written);
    }
    return {};
}

}  // namespace

Expected<void> write_file(const std::filesystem::path& path, std::string_view bytes) {
    return write_to(path, bytes);
}

Expected<void> write_file_atomic(const std::filesystem::path& path, std::string_view bytes) {
    auto temp = create_unique_beside(path, ".tmp");
    if (!temp) return std::unexpected(temp.error());
    auto done = temp->writer.write(bytes);
    if (done) done = temp->writer.sync();
    if (done) done = temp->writer.close();
    if (done && !MoveFileExW(temp->path.c_str(), path.c_str(), MOVEFILE_REPLACE_EXISTING | MOVEFILE_WRITE_THROUGH))
        done = std::unexpected(last_error());
    if (!done) {
        // Windows deletes no file that is still open: a write that failed left it open.
        (void)temp->writer.close();
        DeleteFileW(temp->path.c_str());
    }
    return done;
}

Expected<void> create_dirs(const std::filesystem::path& path) {
    std::error_code ec;
    std::filesystem::create_directories(path, ec);
    if (ec) return std::unexpected(launcher_error_from_io(ec));
    if (!std::filesystem::is_directory(path, ec))
        return std::unexpected(launcher_error_from_io(win32_error(ERROR_DIRECTORY)));
    return {};
}

Expected<void> remove_file(const std::filesystem::path& path) {
    if (!DeleteFileW(path.c_str())) return std::unexpected(last_error());
    return {};
}

Expected<std::uint64_t> entry_size(const std::filesystem::path& path) {
    // The attributes of the name itself: a link reports its own size, not its target's.
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(path.c_str(), GetFileExInfoStandard, &data)) return std::unexpected(last_error());
    return (static_cast<std::uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
}

}  // namespace hadrel::host
