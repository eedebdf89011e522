#pragma once
// The driver's UTF-8 paths as the Windows wide API takes them, and the system's error texts.
#include <string>
#include <string_view>

namespace dbf {

// An absolute UTF-16 path with the \\?\ prefix (\\?\UNC\ for a share), so that long and
// Cyrillic folders open; forward slashes become backslashes.
std::wstring WidePath(std::string_view utf8);
// What Windows says about an error code, in UTF-8, without the trailing line break.
std::string SystemMessage(unsigned long code);
std::wstring Utf8ToWide(std::string_view utf8);
std::string WideToUtf8(std::wstring_view wide);

}  // namespace dbf
