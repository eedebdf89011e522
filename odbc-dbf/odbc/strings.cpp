#include "odbc/strings.h"

#include "odbc/ansi.h"

namespace dbfodbc {

std::string InputText(const SQLCHAR* text, SQLLEN length) {
    if (text == nullptr) return {};
    const char* p = reinterpret_cast<const char*>(text);
    if (length == SQL_NTS) return AnsiToUtf8(p);
    if (length < 0) return {};
    return AnsiToUtf8(std::string_view(p, static_cast<size_t>(length)));
}

}  // namespace dbfodbc
