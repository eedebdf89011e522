#include "odbc/strings.h"

namespace dbfodbc {

std::string InputText(const SQLCHAR* text, SQLLEN length) {
    if (text == nullptr) return {};
    const char* p = reinterpret_cast<const char*>(text);
    if (length == SQL_NTS) return std::string(p);
    if (length < 0) return {};
    return std::string(p, static_cast<size_t>(length));
}

}  // namespace dbfodbc
