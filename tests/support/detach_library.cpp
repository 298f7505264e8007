// hadrel_test_detach.dll: a library whose detach code says on the error stream that it ran. The
// test child loads it before it ends on a fatal failure: ending at once runs no library's detach
// code, while an exit through the C runtime (exit, _Exit) runs every one.

#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE, DWORD reason, LPVOID) {
    if (reason == DLL_PROCESS_DETACH) {
        static const char kText[] = "library detach ran\n";
        DWORD written = 0;
        ::WriteFile(::GetStdHandle(STD_ERROR_HANDLE), kText, sizeof kText - 1, &written, nullptr);
    }
    return TRUE;
}
