#include <odbcinst.h>

#include "dbf/path_win.h"
#include "odbc/profile.h"

namespace dbfodbc {

// Through the wide form, so that a folder outside the ANSI code page survives.
std::string DsnValue(const std::string& dsn, const char* key) {
    if (dsn.empty()) return {};
    wchar_t buffer[4096] = L"";
    const int n =
        SQLGetPrivateProfileStringW(dbf::Utf8ToWide(dsn).c_str(), dbf::Utf8ToWide(key).c_str(), L"",
                                    buffer, static_cast<int>(std::size(buffer)), L"odbc.ini");
    return n > 0 ? dbf::WideToUtf8(std::wstring_view(buffer, static_cast<size_t>(n)))
                 : std::string();
}

}  // namespace dbfodbc
