#pragma once
// Paths inside the driver are UTF-8 on every system; std::filesystem reads and writes a plain
// std::string in the ANSI code page on Windows, so it is given and asked for UTF-8 explicitly.
#include <filesystem>
#include <string>
#include <string_view>

namespace dbf {

inline std::filesystem::path Utf8Path(std::string_view utf8) {
    return std::filesystem::path(
        std::u8string_view(reinterpret_cast<const char8_t*>(utf8.data()), utf8.size()));
}

inline std::string Utf8String(const std::filesystem::path& path) {
    const std::u8string text = path.u8string();
    return std::string(text.begin(), text.end());
}

}  // namespace dbf
