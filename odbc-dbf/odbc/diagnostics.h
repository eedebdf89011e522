#pragma once
// The diagnostic records of one handle: what SQLGetDiagRec and SQLGetDiagField report after a
// call. Each entry point clears them first.
#include <sql.h>

#include <string>
#include <vector>

namespace dbfodbc {

// Prefix of every message text, as ODBC drivers name their origin.
inline constexpr char kMessagePrefix[] = "[Kelvarnost][DBF driver] ";

struct DiagRecord {
    std::string sqlstate;
    std::string message;  // with the prefix
};

class Diagnostics {
  public:
    void Clear() {
        records_.clear();
        returnCode_ = SQL_SUCCESS;
    }
    void Add(const std::string& sqlstate, const std::string& message);
    const std::vector<DiagRecord>& Records() const { return records_; }

    SQLRETURN ReturnCode() const { return returnCode_; }
    void SetReturnCode(SQLRETURN rc) { returnCode_ = rc; }

  private:
    std::vector<DiagRecord> records_;
    SQLRETURN returnCode_ = SQL_SUCCESS;
};

}  // namespace dbfodbc
