/*
 * Converts text between UTF-8 and UTF-16, and builds on that to give absolute prefixed paths and
 * readable error texts. A conversion that fails yields an empty string.
 */
#include "dbf/path_win.h"

#include <windows.h>

#include <string>

namespace dbf {

std::wstring Utf8ToWide(std::string_view utf8) {
    if (utf8.empty()) return {};
    const int size = static_cast<int>(utf8.size());
    // UTF-16 never needs more units than UTF-8 has bytes, so one call suffices: a two-byte
    // Cyrillic letter becomes one unit.
    std::wstring wide(utf8.size(), L'\0');
    const int n = ::MultiByteToWideChar(CP_UTF8, 0, utf8.data(), size, wide.data(), size);
    wide.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return wide;
}

std::string WideToUtf8(std::wstring_view wide) {
    if (wide.empty()) return {};
    const int size = static_cast<int>(wide.size());
    // Three bytes per unit is the most needed; a surrogate pair takes four for its two.
    std::string utf8(wide.size() * 3, '\0');
    const int n = ::WideCharToMultiByte(CP_UTF8, 0, wide.data(), size, utf8.data(),
                                        static_cast<int>(utf8.size()), nullptr, nullptr);
    utf8.resize(n > 0 ? static_cast<size_t>(n) : 0);
    return utf8;
}

std::wstring WidePath(std::string_view utf8) {
    std::wstring path = Utf8ToWide(utf8);
    for (wchar_t& c : path)
        if (c == L'/') c = L'\\';
    if (path.rfind(L"\\\\?\\", 0) == 0) return path;
    // GetFullPathNameW resolves "." and ".." too, which the prefixed form takes literally.
    std::wstring full(MAX_PATH, L'\0');
    for (;;) {
        const DWORD n =
            ::GetFullPathNameW(path.c_str(), static_cast<DWORD>(full.size()), full.data(), nullptr);
        // On failure the path goes back without the prefix.
        if (n == 0) return path;
        // When the path fits, n excludes the terminator; otherwise it is the size needed including
        // it, and the loop tries again.
        if (n < full.size()) {
            full.resize(n);
            break;
        }
        full.resize(n);
    }
    // \\server\base becomes \\?\UNC\server\base, and C:\base becomes \\?\C:\base.
    if (full.rfind(L"\\\\", 0) == 0) return L"\\\\?\\UNC\\" + full.substr(2);
    return L"\\\\?\\" + full;
}

std::string SystemMessage(unsigned long code) {
    wchar_t* text = nullptr;
    // The system allocates the text, hence LocalFree below.
    const DWORD n = ::FormatMessageW(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<wchar_t*>(&text), 0, nullptr);
    std::wstring message = n > 0 && text ? std::wstring(text, n) : std::wstring();
    if (text) ::LocalFree(text);
    while (!message.empty() && (message.back() == L'\n' || message.back() == L'\r' ||
                                message.back() == L' ' || message.back() == L'.'))
        message.pop_back();
    if (message.empty()) return "error " + std::to_string(code);
    return WideToUtf8(message);
}

}  // namespace dbf
