#pragma once
// A minimal ODBC client for the tests: handles that free themselves, and the first diagnostic
// record of a handle as "SQLSTATE message".
#include <sql.h>
#include <sqlext.h>

#include <string>

class OdbcHandle {
  public:
    OdbcHandle(SQLSMALLINT type, SQLHANDLE parent);
    ~OdbcHandle();
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;

    SQLHANDLE get() const { return handle_; }
    SQLSMALLINT type() const { return type_; }
    std::string Diagnostic() const;  // "" when there is none

  private:
    SQLSMALLINT type_;
    SQLHANDLE handle_ = SQL_NULL_HANDLE;
};

// An environment and a connection, connected by SQLDriverConnect (or SQLConnect when useDsn).
class OdbcConnection {
  public:
    OdbcConnection();
    ~OdbcConnection();
    OdbcConnection(const OdbcConnection&) = delete;
    OdbcConnection& operator=(const OdbcConnection&) = delete;

    // Returns the SQLRETURN of the connect call.
    SQLRETURN DriverConnect(const std::string& connectionString, std::string* completed = nullptr);
    SQLRETURN Connect(const std::string& dsn);
    SQLHDBC dbc() const { return dbc_.get(); }
    std::string Diagnostic() const { return dbc_.Diagnostic(); }
    std::string CurrentCatalog();

  private:
    OdbcHandle env_;
    OdbcHandle dbc_;
    bool connected_ = false;
};

// The text of column `column` of the current row, read with SQLGetData as SQL_C_CHAR.
std::string GetText(SQLHSTMT stmt, SQLUSMALLINT column);
