// The parts of the process facility that every platform shares.

#include "host/process.hpp"

#include <utility>

namespace hadrel::host {

PipeReader::PipeReader(PipeReader&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

PipeReader& PipeReader::operator=(PipeReader&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

PipeReader::~PipeReader() {
    close();
}

std::expected<std::string, std::error_code> PipeReader::read_to_end() {
    std::string out;
    char buffer[8192];
    for (;;) {
        auto n = read(buffer);
        if (!n) return std::unexpected(n.error());
        if (*n == 0) return out;
        out.append(buffer, *n);
    }
}

PipeWriter::PipeWriter(PipeWriter&& other) noexcept : handle_(std::exchange(other.handle_, kNoHandle)) {}

PipeWriter& PipeWriter::operator=(PipeWriter&& other) noexcept {
    if (this != &other) {
        close();
        handle_ = std::exchange(other.handle_, kNoHandle);
    }
    return *this;
}

PipeWriter::~PipeWriter() {
    close();
}

Child& Child::operator=(Child&& other) noexcept {
    if (this != &other) {
        drop();
        handle_ = std::move(other.handle_);
        kill_on_drop_ = other.kill_on_drop_;
        stdin_ = std::move(other.stdin_);
        stdout_ = std::move(other.stdout_);
        stderr_ = std::move(other.stderr_);
    }
    return *this;
}

Child::~Child() {
    drop();
}

void Child::drop() {
    // A failed kill has nobody to report to; a process that already ended needs none.
    if (kill_on_drop_ && handle_.valid()) (void)handle_.kill();
}

// The same on every system: a start whose child nobody keeps (so kill-on-drop must not apply).
std::expected<void, std::error_code> start_detached(const ProcessSpec& spec) {
    if (spec.stdin_mode == StdioMode::pipe || spec.stdout_mode == StdioMode::pipe ||
        spec.stderr_mode == StdioMode::pipe)
        return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    ProcessSpec detached = spec;
    detached.kill_on_drop = false;
    auto child = Child::start(detached);
    if (!child) return std::unexpected(child.error());
    return {};
}

}  // namespace hadrel::host
