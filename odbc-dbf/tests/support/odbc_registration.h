#pragma once
// A private unixODBC registration for one test: a temporary folder with odbcinst.ini naming the
// project's driver and odbc.ini with a DSN on a folder of tables; ODBCSYSINI and ODBCINI point to
// it while the object lives and are restored afterwards.
#include <string>

class TempOdbc {
  public:
    explicit TempOdbc(const std::string& tablesDir, const std::string& dsn = "Kelvarnost");
    ~TempOdbc();
    TempOdbc(const TempOdbc&) = delete;
    TempOdbc& operator=(const TempOdbc&) = delete;

    const std::string& ConfigDir() const { return dir_; }
    const std::string& Dsn() const { return dsn_; }

  private:
    std::string dir_, dsn_, oldSysIni_, oldIni_;
    bool hadSysIni_ = false, hadIni_ = false;
};
