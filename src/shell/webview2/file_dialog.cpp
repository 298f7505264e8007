#include "shell/webview2/file_dialog.hpp"

#include <shobjidl.h>

#include "host/windows/wide_text.hpp"
#include "shell/webview2/com_ref.hpp"

namespace hadrel::shell::webview2 {

std::optional<std::string> show_open_file_dialog(HWND owner, const std::string& title) {
    ComRef<IFileOpenDialog> dialog;
    if (FAILED(::CoCreateInstance(CLSID_FileOpenDialog, nullptr, CLSCTX_INPROC_SERVER, IID_IFileOpenDialog,
                                  reinterpret_cast<void**>(dialog.put()))))
        return std::nullopt;
    FILEOPENDIALOGOPTIONS options = 0;
    dialog->GetOptions(&options);
    // One file that exists on disk; never a folder, never a shell item without a path.
    options &= ~static_cast<FILEOPENDIALOGOPTIONS>(FOS_ALLOWMULTISELECT | FOS_PICKFOLDERS);
    options |= FOS_FILEMUSTEXIST | FOS_PATHMUSTEXIST | FOS_FORCEFILESYSTEM | FOS_NOCHANGEDIR;
    dialog->SetOptions(options);
    const std::wstring wide_title = host::widen(title);
    dialog->SetTitle(wide_title.c_str());
    if (FAILED(dialog->Show(owner))) return std::nullopt;  // also when the user cancels

    ComRef<IShellItem> item;
    if (FAILED(dialog->GetResult(item.put())) || !item) return std::nullopt;
    PWSTR path = nullptr;
    if (FAILED(item->GetDisplayName(SIGDN_FILESYSPATH, &path)) || !path) return std::nullopt;
    std::string out = host::narrow(path);
    ::CoTaskMemFree(path);
    return out;
}

}  // namespace hadrel::shell::webview2
