/*
 * Lists a folder, joins a path and tests for a folder through the wide Windows calls. Callers deal
 * in UTF-8 only: WidePath converts each path on its way to the system, and WideToUtf8 each name
 * found.
 */
#include <windows.h>

#include "dbf/folder.h"
#include "dbf/path_win.h"

namespace dbf {

bool ListFolder(const std::string& folder, std::vector<FolderEntry>& entries, std::string& error) {
    const std::wstring pattern = WidePath(folder) + L"\\*";
    WIN32_FIND_DATAW found{};
    HANDLE find = ::FindFirstFileExW(pattern.c_str(), FindExInfoBasic, &found,
                                     FindExSearchNameMatch, nullptr, 0);
    if (find == INVALID_HANDLE_VALUE) {
        const DWORD code = ::GetLastError();
        if (code == ERROR_FILE_NOT_FOUND) return true;  // an empty folder
        error = SystemMessage(code);
        return false;
    }
    do {
        const std::wstring_view name(found.cFileName);
        if (name == L"." || name == L"..") continue;
        const DWORD attributes = found.dwFileAttributes;
        // The attributes come with the entry, so telling files from folders costs no further call
        // per name.
        entries.push_back({WideToUtf8(name),
                           (attributes & (FILE_ATTRIBUTE_DIRECTORY | FILE_ATTRIBUTE_DEVICE)) == 0});
    } while (::FindNextFileW(find, &found));
    // Taken before FindClose, which may change the last error. FindNextFileW returns zero both at
    // the end and on a failure, and this code alone tells them apart; entries already added stay
    // in either case.
    const DWORD code = ::GetLastError();
    ::FindClose(find);
    if (code != ERROR_NO_MORE_FILES) {
        error = SystemMessage(code);
        return false;
    }
    return true;
}

std::string PathIn(const std::string& folder, const std::string& name) {
    const bool slash = !folder.empty() && (folder.back() == '\\' || folder.back() == '/');
    return slash ? folder + name : folder + "\\" + name;
}

bool IsFolder(const std::string& folder) {
    const DWORD attributes = ::GetFileAttributesW(WidePath(folder).c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

}  // namespace dbf
