#pragma once
// The text of the ANSI entry points and of SQL_C_CHAR data. On Windows that is the process's
// ANSI code page (what an ANSI program and the driver manager hand over); elsewhere it is the
// locale's UTF-8, which is what the driver uses inside, so nothing is converted.
#include <string>
#include <string_view>

namespace dbfodbc {

#ifdef _WIN32
inline constexpr bool kAnsiIsUtf8 = false;
// Bytes the code page does not define, and characters it lacks on the way back, become '?'.
std::string AnsiToUtf8(std::string_view ansi);
std::string Utf8ToAnsi(std::string_view utf8);
#else
inline constexpr bool kAnsiIsUtf8 = true;
inline std::string AnsiToUtf8(std::string_view ansi) {
    return std::string(ansi);
}
inline std::string Utf8ToAnsi(std::string_view utf8) {
    return std::string(utf8);
}
#endif

}  // namespace dbfodbc
