#pragma once
// Paths inside the driver are UTF-8 on every system; std::filesystem reads and writes a plain
// std::string in the ANSI code page on Windows, so it is given and asked for UTF-8 explicitly.
#include <filesystem>
#include <string>
#include <string_view>

namespace dbf {

inline std::filesystem::path Utf8Path(std::string_view utf8) {
    std::filesystem::path path(
        std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
#ifdef _WIN32
    // Past MAX_PATH the C library's wide calls need the \\?\ form, which takes no "." or "..".
    constexpr size_t kShortEnough = 240;
    const std::wstring& native = path.native();
    if (native.size() > kShortEnough && native.size() > 2 && native[1] == L':' &&
        (native[2] == L'\\' || native[2] == L'/'))
        path = L"\\\\?\\" + path.lexically_normal().make_preferred().native();
#endif
    return path;
}

inline std::string Utf8String(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace dbf
