#pragma once
// A data source's settings as the ODBC installer library keeps them (odbc.ini under unixODBC, the
// registry on Windows), in UTF-8.
#include <string>

namespace dbfodbc {

// The value of `key` in data source `dsn`; empty when either is missing.
std::string DsnValue(const std::string& dsn, const char* key);

}  // namespace dbfodbc
