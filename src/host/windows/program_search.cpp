#include "host/windows/program_search.hpp"
#include "host/windows/win32_error.hpp"

#include <windows.h>

#include <string>

#include "host/path_list.hpp"
#include "host/windows/wide_text.hpp"

namespace hadrel::host {
namespace {

std::wstring environment_variable(const wchar_t* name) {
    DWORD n = ::GetEnvironmentVariableW(name, nullptr, 0);
    if (n == 0) return {};
    std::wstring value(n, L'\0');
    n = ::GetEnvironmentVariableW(name, value.data(), n);
    value.resize(n);
    return value;
}

}  // namespace

std::expected<std::filesystem::path, std::error_code> resolve_program(const std::filesystem::path& program) {
    const std::wstring& text = program.native();
    if (text.empty()) return std::unexpected(win32_error(ERROR_FILE_NOT_FOUND));
    if (text.find_first_of(L"\\/:") != std::wstring::npos) {
        if (program.is_absolute()) return program;
        std::error_code ec;
        auto absolute = std::filesystem::absolute(program, ec);
        if (ec) return std::unexpected(ec);
        return absolute;
    }

    std::filesystem::path name = program;
    if (!name.has_extension()) name += L".exe";
    for (const auto& entry : split_path_list(narrow(environment_variable(L"PATH")), kWindows)) {
        const std::filesystem::path folder(widen(entry));
        if (!folder.is_absolute()) continue;
        const std::filesystem::path candidate = folder / name;
        const DWORD attributes = ::GetFileAttributesW(candidate.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0) return candidate;
    }
    return std::unexpected(win32_error(ERROR_FILE_NOT_FOUND));
}

}  // namespace hadrel::host
