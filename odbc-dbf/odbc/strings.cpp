#include "odbc/strings.h"

#include "odbc/transcoder.h"

namespace dbfodbc {

std::string InputText(const SQLCHAR* text, SQLLEN length) {
    if (text == nullptr) return {};
    const char* p = reinterpret_cast<const char*>(text);
    if (length == SQL_NTS) return std::string(p);
    if (length < 0) return {};
    return std::string(p, static_cast<size_t>(length));
}

std::string Cp1251ToUtf16le(std::string_view text) {
    thread_local Transcoder converter("UTF-16LE", "WINDOWS-1251");
    return converter.Convert(text,
                             "a character value cannot be converted from Windows-1251 to UTF-16");
}

}  // namespace dbfodbc
