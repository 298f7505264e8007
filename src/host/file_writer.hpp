#pragma once
// A file written piece by piece (content streamed from an archive, say). Failures are "IO_ERROR"
// with the system's text.

#include <filesystem>
#include <string_view>

#include "base/error.hpp"
#include "host/native_handle.hpp"

namespace hadrel::host {

class FileWriter {
public:
    // Creates the file, or empties the one there. An executable file gets mode 0755 where files
    // have modes (a new plain one 0644); Windows has no such bit.
    static Expected<FileWriter> create(const std::filesystem::path& path, bool executable = false);
    // Creates a new file and fails when anything has the name already, a link included: no link
    // is ever followed (O_CREAT|O_EXCL|O_NOFOLLOW; CREATE_NEW on Windows). Mode 0644 where files
    // have modes.
    static Expected<FileWriter> create_new(const std::filesystem::path& path);

    FileWriter(FileWriter&& other) noexcept;
    FileWriter& operator=(FileWriter&& other) noexcept;
    FileWriter(const FileWriter&) = delete;
    FileWriter& operator=(const FileWriter&) = delete;
    ~FileWriter();

    Expected<void> write(std::string_view bytes);
    // Makes what was written durable before the file is moved over another.
    Expected<void> sync();
    // Closes the file; a failure here may still mean lost data, so it is reported.
    Expected<void> close();

private:
    explicit FileWriter(NativeHandle handle) : handle_(handle) {}
    NativeHandle handle_;
};

}  // namespace hadrel::host
