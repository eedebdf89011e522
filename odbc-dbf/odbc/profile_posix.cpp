/*
 * Asks the installer library for one value; no data source name, a failure and an empty value all
 * give an empty string.
 */
#include <odbcinst.h>

#include "odbc/profile.h"

namespace dbfodbc {

std::string DsnValue(const std::string& dsn, const char* key) {
    if (dsn.empty()) return {};
    char buffer[4096] = "";
    const int n =
        SQLGetPrivateProfileString(dsn.c_str(), key, "", buffer, sizeof buffer, "odbc.ini");
    return n > 0 ? std::string(buffer) : std::string();
}

}  // namespace dbfodbc
