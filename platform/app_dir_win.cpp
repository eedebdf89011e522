// The directory of the executable, from GetModuleFileNameW, in UTF-8.
#include <windows.h>

#include <string>

#include "platform/app_dir.h"
#include "platform/system_services.h"
#include "platform/wide_win.h"

namespace {

// The full path of the executable; the buffer grows until the path fits (long paths exceed
// MAX_PATH). Empty when the system cannot tell.
std::wstring ModulePath() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n = ::GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (n == 0) return {};
        if (n < path.size()) {
            path.resize(n);
            return path;
        }
        path.resize(path.size() * 2);
    }
}

}  // namespace

char PathSeparator() {
    return '\\';
}

std::string SystemApplicationDirectory() {
    const std::wstring path = ModulePath();
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return ".\\";
    return WithTrailingSeparator(WideToUtf8(std::wstring_view(path).substr(0, slash)));
}
