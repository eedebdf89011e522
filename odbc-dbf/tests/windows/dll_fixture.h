#pragma once
// The driver DLL loaded by hand, its entry points looked up by their plain names, and a small
// ODBC client on them.
#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <string>
#include <vector>

namespace dlltest {

class Driver {
  public:
    static Driver& Get();  // loads dbfodbc.dll beside the test once
    HMODULE Module() const { return module_; }
    // Null when the DLL does not export `name`.
    FARPROC Find(const char* name) const { return ::GetProcAddress(module_, name); }
    template <class F>
    F* Entry(const char* name) const {
        return reinterpret_cast<F*>(reinterpret_cast<void*>(Find(name)));
    }
    std::wstring Path() const;

  private:
    Driver();
    HMODULE module_ = nullptr;
};

// An environment and a connection through the DLL's own entry points.
class Session {
  public:
    Session();
    ~Session();
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    // SQLDriverConnectW; the return code, with the first diagnostic in LastError().
    SQLRETURN Connect(const std::wstring& text, SQLUSMALLINT completion = SQL_DRIVER_NOPROMPT,
                      HWND window = nullptr);
    // Runs a statement; the rows of a query as text (SQL_C_CHAR if narrow, else SQL_C_WCHAR
    // converted to UTF-8) or, for a DELETE, the row count as the only value.
    SQLRETURN Run(const std::wstring& sql, std::vector<std::vector<std::string>>* rows = nullptr,
                  bool narrow = false);
    // The same with an ANSI statement text through SQLExecDirect, the rows as SQL_C_CHAR; the
    // diagnostic also as SQLGetDiagRec gives it (LastAnsiError).
    SQLRETURN RunAnsi(const std::string& sql, std::vector<std::vector<std::string>>* rows);
    const std::string& LastError() const { return error_; }
    const std::string& LastAnsiError() const { return ansiError_; }
    const std::string& LastState() const { return state_; }

  private:
    void Diagnose(SQLSMALLINT type, SQLHANDLE handle);
    void Fetch(SQLHSTMT stmt, std::vector<std::vector<std::string>>& rows, bool narrow);
    SQLHENV env_ = SQL_NULL_HENV;
    SQLHDBC dbc_ = SQL_NULL_HDBC;
    std::string error_, state_, ansiError_;
};

std::wstring Wide(const std::string& utf8);
std::string Utf8(const std::wstring& wide);
// The bytes of `text` in the process's ANSI code page ('?' for what it lacks).
std::string Ansi(const std::wstring& text);

}  // namespace dlltest
