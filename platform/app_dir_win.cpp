// The directory of the executable, from GetModuleFileNameW, in UTF-8; for an installed program the
// per-user application data folder instead.
#include "platform/app_dir_win.h"

#include <windows.h>
// windows.h first: the other Windows headers build on it.
#include <knownfolders.h>
#include <shlobj.h>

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

std::wstring KnownFolder(REFKNOWNFOLDERID id, DWORD flags = 0) {
    PWSTR path = nullptr;
    std::wstring result;
    if (SUCCEEDED(::SHGetKnownFolderPath(id, flags, nullptr, &path))) result = path;
    ::CoTaskMemFree(path);  // owed even when the call fails
    return result;
}

// dir is folder itself or inside it, compared as Windows compares names (case-insensitive).
bool Inside(std::wstring dir, std::wstring folder) {
    while (!folder.empty() && folder.back() == L'\\') folder.pop_back();
    if (folder.empty() || dir.size() < folder.size()) return false;
    if (dir.size() > folder.size() && dir[folder.size()] != L'\\') return false;
    return ::CompareStringOrdinal(dir.c_str(), static_cast<int>(folder.size()), folder.c_str(),
                                  static_cast<int>(folder.size()), TRUE) == CSTR_EQUAL;
}

// A 32-bit process sees only the x86 folder as a known folder; the 64-bit one it finds in the
// environment.
std::wstring Environment(const wchar_t* name) {
    std::wstring value(MAX_PATH, L'\0');
    const DWORD n = ::GetEnvironmentVariableW(name, value.data(), static_cast<DWORD>(value.size()));
    value.resize(n < value.size() ? n : 0);
    return value;
}

bool UnderProgramFiles(const std::wstring& dir) {
    return Inside(dir, KnownFolder(FOLDERID_ProgramFiles)) ||
           Inside(dir, KnownFolder(FOLDERID_ProgramFilesX86)) ||
           Inside(dir, Environment(L"ProgramW6432"));
}

// Access rights on Windows are lists of rules; creating a file is the test that answers for all
// of them. The probe goes away when its handle closes.
bool Writable(const std::wstring& dir) {
    const std::wstring probe =
        dir + L"\\kelvarnost-" + std::to_wstring(::GetCurrentProcessId()) + L".tmp";
    HANDLE h = ::CreateFileW(probe.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW,
                             FILE_ATTRIBUTE_TEMPORARY | FILE_FLAG_DELETE_ON_CLOSE, nullptr);
    if (h == INVALID_HANDLE_VALUE) return false;
    ::CloseHandle(h);
    return true;
}

std::string UserDataDirectory() {
    std::wstring base = KnownFolder(FOLDERID_RoamingAppData, KF_FLAG_CREATE);
    if (base.empty()) return ".\\";
    const std::wstring dir = base + L"\\Kelvarnost";
    ::CreateDirectoryW(dir.c_str(), nullptr);  // a failure shows when a file is opened there
    return WithTrailingSeparator(WideToUtf8(dir));
}

}  // namespace

char PathSeparator() {
    return '\\';
}

std::string ApplicationDirectoryFor(const std::string& exeDir) {
    const std::wstring dir = Utf8ToWide(exeDir);
    if (!dir.empty() && !UnderProgramFiles(dir) && Writable(dir))
        return WithTrailingSeparator(exeDir);
    return UserDataDirectory();
}

std::string SystemApplicationDirectory() {
    const std::wstring path = ModulePath();
    const size_t slash = path.find_last_of(L"\\/");
    if (slash == std::wstring::npos) return ".\\";
    return ApplicationDirectoryFor(WideToUtf8(std::wstring_view(path).substr(0, slash)));
}
