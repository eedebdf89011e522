#pragma once
// The benchmark's ODBC side: a private registration of the driver (ODBCSYSINI and ODBCINI in a
// folder of its own) and one connection that runs statements the way the program does, one
// statement handle per statement.
#include <sql.h>

#include <cstdint>
#include <string>

// One statement handle, freed with the object.
class OdbcStatement {
  public:
    explicit OdbcStatement(SQLHDBC dbc);
    ~OdbcStatement();
    OdbcStatement(const OdbcStatement&) = delete;
    OdbcStatement& operator=(const OdbcStatement&) = delete;

    // SQLExecDirect; SQL_NO_DATA (a DELETE that matched nothing) is not a failure. Raises
    // std::runtime_error with the diagnostic on failure.
    SQLRETURN Run(const std::string& sql);
    SQLHSTMT get() const { return stmt_; }

  private:
    SQLHSTMT stmt_ = SQL_NULL_HSTMT;
};

class OdbcSession {
  public:
    // Registers driverPath with a DSN on tablesDir in iniDir and connects to it. Raises
    // std::runtime_error with the driver manager's diagnostic on failure.
    OdbcSession(const std::string& iniDir, const std::string& driverPath,
                const std::string& tablesDir);
    ~OdbcSession();
    OdbcSession(const OdbcSession&) = delete;
    OdbcSession& operator=(const OdbcSession&) = delete;

    // SQLExecDirect and SQLRowCount on a fresh statement handle; the count of affected rows
    // (0 for SQL_NO_DATA). Raises std::runtime_error with the diagnostic on failure.
    int64_t Execute(const std::string& sql);
    // The same for a query, reading its first column of every row with SQLGetData.
    int64_t Query(const std::string& sql);
    SQLHDBC Connection() const { return dbc_; }

  private:
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
};

// The command line of the ODBC benchmarks: [DIR] [--scale N] [--rounds R] [--driver PATH]. The
// fields hold the defaults on the way in; false (the usage printed for `program`) when the line
// gives no positive scale or rounds.
struct BenchOptions {
    std::string dir;
    std::string driver;
    int scale = 10000;
    int rounds = 3;
};
bool ParseBenchOptions(int argc, char** argv, const char* program, BenchOptions& options);
