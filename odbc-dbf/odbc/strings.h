#pragma once
// Strings across the ODBC boundary: input texts with SQL_NTS, output buffers with truncation
// (SQLSTATE 01004), and the table's code page (Windows-1251) to UTF-16LE for SQL_C_WCHAR.
#include <sql.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <string_view>

#include "odbc/diagnostics.h"

namespace dbfodbc {

// A text the application passed with its length or SQL_NTS; a null pointer is the empty text.
std::string InputText(const SQLCHAR* text, SQLLEN length);

// Copies value into a character buffer of bufferLength bytes, always terminated when there is
// room; the full length goes to *outLength. Truncation adds 01004 and returns
// SQL_SUCCESS_WITH_INFO.
template <class Length>
SQLRETURN OutputText(Diagnostics& diag, std::string_view value, SQLPOINTER buffer,
                     SQLLEN bufferLength, Length* outLength) {
    if (outLength != nullptr) *outLength = static_cast<Length>(value.size());
    if (buffer == nullptr || bufferLength <= 0) {
        if (value.empty() || buffer == nullptr) return SQL_SUCCESS;
        diag.Add("01004", "String data, right truncated");
        return SQL_SUCCESS_WITH_INFO;
    }
    const size_t room = static_cast<size_t>(bufferLength) - 1;
    const size_t n = std::min(room, value.size());
    std::memcpy(buffer, value.data(), n);
    static_cast<char*>(buffer)[n] = '\0';
    if (n < value.size()) {
        diag.Add("01004", "String data, right truncated");
        return SQL_SUCCESS_WITH_INFO;
    }
    return SQL_SUCCESS;
}

// Windows-1251 bytes to UTF-16LE bytes. Raises dbf::Error("22018") when iconv cannot convert.
std::string Cp1251ToUtf16le(std::string_view text);

}  // namespace dbfodbc
