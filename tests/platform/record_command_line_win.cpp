// Stands in for notepad.exe in the disposable Wine prefix of .ci/windows: writes its own path and
// the command line it was given, in UTF-8, to the file that KELVARNOST_RECORD names.
#include <windows.h>

#include <cstdio>
#include <string>

#include "platform/wide_win.h"

int main() {
    const wchar_t* record = _wgetenv(L"KELVARNOST_RECORD");
    if (record == nullptr) return 2;
    wchar_t self[MAX_PATH] = {};
    const DWORD n = ::GetModuleFileNameW(nullptr, self, MAX_PATH);
    const std::string text =
        WideToUtf8(std::wstring_view(self, n)) + "\n" + WideToUtf8(::GetCommandLineW()) + "\n";
    FILE* f = _wfopen(record, L"wb");
    if (f == nullptr) return 1;
    std::fwrite(text.data(), 1, text.size(), f);
    return std::fclose(f) == 0 ? 0 : 1;
}
