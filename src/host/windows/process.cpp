// Child processes on Windows: CreateProcessW with a command line quoted for the C runtime's parser
// and an explicit list of the handles the child inherits, so a child never gets another child's
// pipe end (which would keep that pipe from ever reaching its end).

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <cwctype>
#include <utility>

#include "host/process.hpp"
#include "host/windows/owned_handle.hpp"
#include "host/windows/process_state.hpp"
#include "host/windows/program_search.hpp"
#include "host/windows/wide_text.hpp"
#include "host/windows/win32_error.hpp"
#include "host/windows_command_line.hpp"

namespace hadrel::host {

namespace {

std::uint64_t next_serial() {
    static std::atomic<std::uint64_t> counter{0};
    return ++counter;
}

std::expected<OwnedHandle, std::error_code> inheritable_copy(HANDLE h) {
    HANDLE copy = nullptr;
    if (!::DuplicateHandle(::GetCurrentProcess(), h, ::GetCurrentProcess(), &copy, 0, TRUE, DUPLICATE_SAME_ACCESS))
        return std::unexpected(last_error_code());
    return OwnedHandle(copy);
}

// The parent's and the child's end of one standard stream; the child's end is inheritable and
// goes into the handle list, the parent's end never is.
struct StreamEnds {
    OwnedHandle parent;
    OwnedHandle child;
};

std::expected<StreamEnds, std::error_code> stream_ends(StdioMode mode, DWORD std_id) {
    StreamEnds ends;
    switch (mode) {
        case StdioMode::inherit: {
            const HANDLE own = ::GetStdHandle(std_id);
            if (own == nullptr || own == INVALID_HANDLE_VALUE) return ends;  // we have none to give
            auto copy = inheritable_copy(own);
            if (!copy) return std::unexpected(copy.error());
            ends.child = std::move(*copy);
            return ends;
        }
        case StdioMode::null: {
            SECURITY_ATTRIBUTES inherit{sizeof(SECURITY_ATTRIBUTES), nullptr, TRUE};
            const HANDLE h = ::CreateFileW(L"NUL", GENERIC_READ | GENERIC_WRITE, FILE_SHARE_READ | FILE_SHARE_WRITE,
                                           &inherit, OPEN_EXISTING, 0, nullptr);
            if (h == INVALID_HANDLE_VALUE) return std::unexpected(last_error_code());
            ends.child = OwnedHandle(h);
            return ends;
        }
        case StdioMode::pipe: {
            HANDLE read_end = nullptr;
            HANDLE write_end = nullptr;
            if (!::CreatePipe(&read_end, &write_end, nullptr, 0)) return std::unexpected(last_error_code());
            OwnedHandle read_handle(read_end);
            OwnedHandle write_handle(write_end);
            const bool child_reads = std_id == STD_INPUT_HANDLE;
            auto copy = inheritable_copy(child_reads ? read_end : write_end);
            if (!copy) return std::unexpected(copy.error());
            ends.child = std::move(*copy);
            ends.parent = child_reads ? std::move(write_handle) : std::move(read_handle);
            return ends;
        }
    }
    return ends;
}

// The attribute list that names the only handles the child inherits.
class HandleList {
public:
    HandleList() = default;
    HandleList(const HandleList&) = delete;
    HandleList& operator=(const HandleList&) = delete;
    ~HandleList() {
        if (initialized_) ::DeleteProcThreadAttributeList(list());
    }

    std::expected<void, std::error_code> init(std::vector<HANDLE> handles) {
        handles_ = std::move(handles);
        SIZE_T size = 0;
        ::InitializeProcThreadAttributeList(nullptr, 1, 0, &size);
        buffer_.resize(size);
        if (!::InitializeProcThreadAttributeList(list(), 1, 0, &size)) return std::unexpected(last_error_code());
        initialized_ = true;
        if (!::UpdateProcThreadAttribute(list(), 0, PROC_THREAD_ATTRIBUTE_HANDLE_LIST, handles_.data(),
                                         handles_.size() * sizeof(HANDLE), nullptr, nullptr))
            return std::unexpected(last_error_code());
        return {};
    }
    LPPROC_THREAD_ATTRIBUTE_LIST list() { return reinterpret_cast<LPPROC_THREAD_ATTRIBUTE_LIST>(buffer_.data()); }

private:
    std::vector<HANDLE> handles_;  // must outlive the list
    std::vector<unsigned char> buffer_;
    bool initialized_ = false;
};

// cmd.exe reads a batch file's command line by rules of its own, under which no quoting keeps
// an argument whole; such programs are not started.
bool is_batch_file(const std::filesystem::path& program) {
    std::wstring extension = program.extension().native();
    std::transform(extension.begin(), extension.end(), extension.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return extension == L".bat" || extension == L".cmd";
}

// A job object with no limits: its processes run on when its last handle closes (when the
// launcher ends), and TerminateJobObject ends them all.
std::expected<OwnedHandle, std::error_code> group_job() {
    OwnedHandle job(::CreateJobObjectW(nullptr, nullptr));
    if (!job.get()) return std::unexpected(last_error_code());
    return job;
}

std::expected<ExitStatus, std::error_code> exit_status(HANDLE process) {
    DWORD code = 0;
    if (!::GetExitCodeProcess(process, &code)) return std::unexpected(last_error_code());
    return ExitStatus{static_cast<int>(code)};
}

}  // namespace

std::uint64_t ProcessHandle::serial() const {
    return state_->serial;
}

std::expected<void, std::error_code> ProcessHandle::kill() const {
    if (state_->job && ::TerminateJobObject(state_->job, 1)) return {};
    if (::TerminateProcess(state_->process, 1)) return {};
    const std::error_code refused = last_error_code();
    // A process that has already ended refuses to be terminated; that is no failure.
    if (::WaitForSingleObject(state_->process, 0) == WAIT_OBJECT_0) return {};
    return std::unexpected(refused);
}

std::expected<bool, std::error_code> ProcessHandle::group_runs() const {
    if (!state_->job) {
        const DWORD now = ::WaitForSingleObject(state_->process, 0);
        if (now == WAIT_FAILED) return std::unexpected(last_error_code());
        return now == WAIT_TIMEOUT;
    }
    JOBOBJECT_BASIC_ACCOUNTING_INFORMATION accounting{};
    if (!::QueryInformationJobObject(state_->job, JobObjectBasicAccountingInformation, &accounting,
                                     sizeof accounting, nullptr))
        return std::unexpected(last_error_code());
    return accounting.ActiveProcesses > 0;
}

std::expected<ExitStatus, std::error_code> ProcessHandle::wait() const {
    if (::WaitForSingleObject(state_->process, INFINITE) != WAIT_OBJECT_0) return std::unexpected(last_error_code());
    return exit_status(state_->process);
}

std::expected<std::optional<ExitStatus>, std::error_code> ProcessHandle::wait_for(
    std::chrono::milliseconds timeout) const {
    const auto ms = static_cast<DWORD>(std::clamp<std::int64_t>(timeout.count(), 0, INFINITE - 1));
    switch (::WaitForSingleObject(state_->process, ms)) {
        case WAIT_OBJECT_0: {
            auto status = exit_status(state_->process);
            if (!status) return std::unexpected(status.error());
            return std::optional<ExitStatus>(*status);
        }
        case WAIT_TIMEOUT:
            return std::optional<ExitStatus>();
        default:
            return std::unexpected(last_error_code());
    }
}

std::expected<Child, std::error_code> Child::start(const ProcessSpec& spec) {
    auto program = resolve_program(spec.program);
    if (!program) return std::unexpected(program.error());
    if (is_batch_file(*program)) return std::unexpected(win32_error(ERROR_BAD_EXE_FORMAT));
    auto line = windows_command_line(narrow(program->native()), spec.args);
    if (!line) return std::unexpected(win32_error(ERROR_INVALID_PARAMETER));
    std::wstring command_line = widen(*line);

    StreamEnds streams[3];
    const StdioMode modes[3] = {spec.stdin_mode, spec.stdout_mode, spec.stderr_mode};
    const DWORD ids[3] = {STD_INPUT_HANDLE, STD_OUTPUT_HANDLE, STD_ERROR_HANDLE};
    std::vector<HANDLE> inherited;
    for (int i = 0; i < 3; ++i) {
        auto ends = stream_ends(modes[i], ids[i]);
        if (!ends) return std::unexpected(ends.error());
        streams[i] = std::move(*ends);
        if (streams[i].child.get()) inherited.push_back(streams[i].child.get());
    }

    STARTUPINFOEXW startup{};
    startup.StartupInfo.cb = sizeof(startup);
    startup.StartupInfo.dwFlags = STARTF_USESTDHANDLES;
    startup.StartupInfo.hStdInput = streams[0].child.get();
    startup.StartupInfo.hStdOutput = streams[1].child.get();
    startup.StartupInfo.hStdError = streams[2].child.get();

    DWORD flags = spec.creation_flags | CREATE_UNICODE_ENVIRONMENT;
    HandleList handle_list;
    const bool inherit = !inherited.empty();
    if (inherit) {
        if (auto made = handle_list.init(std::move(inherited)); !made) return std::unexpected(made.error());
        startup.lpAttributeList = handle_list.list();
        flags |= EXTENDED_STARTUPINFO_PRESENT;
    }

    OwnedHandle job;
    if (spec.own_group) {
        auto made = group_job();
        if (!made) return std::unexpected(made.error());
        job = std::move(*made);
        // Suspended until it is in the job, so that nothing it starts escapes the job.
        flags |= CREATE_SUSPENDED;
    }

    PROCESS_INFORMATION info{};
    if (!::CreateProcessW(program->c_str(), command_line.data(), nullptr, nullptr, inherit ? TRUE : FALSE, flags,
                          nullptr, spec.working_dir ? spec.working_dir->c_str() : nullptr, &startup.StartupInfo, &info))
        return std::unexpected(last_error_code());
    OwnedHandle thread(info.hThread);
    OwnedHandle process(info.hProcess);
    if (job.get()) {
        if (!::AssignProcessToJobObject(job.get(), process.get())) {
            const std::error_code refused = last_error_code();
            ::TerminateProcess(process.get(), 1);
            return std::unexpected(refused);
        }
        // A process left suspended would never run nor end: its waiter would wait for ever.
        if (::ResumeThread(thread.get()) == static_cast<DWORD>(-1)) {
            const std::error_code refused = last_error_code();
            ::TerminateProcess(process.get(), 1);
            return std::unexpected(refused);
        }
    }

    auto state = std::make_shared<ProcessState>(process.release(), next_serial(), job.release());
    Child child(ProcessHandle(std::move(state)), spec.kill_on_drop);
    if (streams[0].parent.get()) child.stdin_.emplace(streams[0].parent.release());
    if (streams[1].parent.get()) child.stdout_.emplace(streams[1].parent.release());
    if (streams[2].parent.get()) child.stderr_.emplace(streams[2].parent.release());
    return child;
}

}  // namespace hadrel::host
