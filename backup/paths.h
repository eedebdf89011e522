#pragma once
// Paths are UTF-8 inside the program on every platform; std::filesystem is given them so.
#include <filesystem>
#include <string>

namespace backup {

inline std::filesystem::path FsPath(const std::string& utf8) {
    return std::filesystem::path(std::u8string(utf8.begin(), utf8.end()));
}

inline std::string Utf8(const std::filesystem::path& p) {
    const std::u8string u = p.u8string();
    return std::string(u.begin(), u.end());
}

// dir + name, with one separator between them.
inline std::string Join(const std::string& dir, const std::string& name) {
    return Utf8(FsPath(dir) / FsPath(name));
}

}  // namespace backup
