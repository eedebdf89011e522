// kelvarnost-bench-fetch [DIR] [--scale N] [--rounds R] [--driver PATH]: generates a base of
// scale N (default 10000, about a million journal rows) and reads every row of 1SJOURN twice per
// round: with the engine's own scan, and through unixODBC's driver manager and the driver with
// bound columns (one row per SQLFetch, then a row array of 100). Prints the best time of each and
// the ratio of ODBC to engine.
#include <sql.h>
#include <sqlext.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <vector>

#include "engine/database.h"
#include "tools/demo_base/demo_base.h"

namespace {

using Clock = std::chrono::steady_clock;
constexpr char kQuery[] = "SELECT * FROM `1SJOURN`";

double Since(Clock::time_point t) {
    return std::chrono::duration<double>(Clock::now() - t).count();
}

void Check(SQLRETURN rc, SQLSMALLINT type, SQLHANDLE h, const char* what) {
    if (SQL_SUCCEEDED(rc)) return;
    SQLCHAR state[6] = {}, message[1024] = {};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    SQLGetDiagRec(type, h, 1, state, &native, message, sizeof message, &length);
    throw std::runtime_error(std::string(what) + ": " + reinterpret_cast<char*>(state) + " " +
                             reinterpret_cast<char*>(message));
}

long long EngineScan(const std::string& tables) {
    dbf::Database db(tables);
    const dbf::StatementResult r = db.Execute(kQuery, true);
    return static_cast<long long>(r.rows.rows.size());
}

// One bound buffer per column, in the C type a client would choose for its SQL type.
struct Column {
    SQLSMALLINT cType = SQL_C_CHAR;
    SQLLEN width = 0;
    std::vector<char> data;
    std::vector<SQLLEN> indicators;
};

long long OdbcFetch(SQLHDBC dbc, SQLULEN rowArray) {
    SQLHSTMT stmt = SQL_NULL_HSTMT;
    Check(SQLAllocHandle(SQL_HANDLE_STMT, dbc, &stmt), SQL_HANDLE_DBC, dbc, "SQLAllocHandle");
    std::string sql = kQuery;
    Check(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(sql.data()), SQL_NTS), SQL_HANDLE_STMT,
          stmt, "SQLExecDirect");
    SQLSMALLINT count = 0;
    SQLNumResultCols(stmt, &count);
    SQLSetStmtAttr(stmt, SQL_ATTR_ROW_ARRAY_SIZE, reinterpret_cast<SQLPOINTER>(rowArray), 0);
    SQLULEN fetched = 0;
    SQLSetStmtAttr(stmt, SQL_ATTR_ROWS_FETCHED_PTR, &fetched, 0);
    std::vector<Column> columns(static_cast<size_t>(count));
    for (SQLUSMALLINT i = 0; i < count; ++i) {
        SQLCHAR name[128];
        SQLSMALLINT nameLength = 0, type = 0, digits = 0, nullable = 0;
        SQLULEN size = 0;
        SQLDescribeCol(stmt, i + 1, name, sizeof name, &nameLength, &type, &size, &digits,
                       &nullable);
        Column& c = columns[i];
        switch (type) {
            case SQL_INTEGER:
                c.cType = SQL_C_SLONG, c.width = 4;
                break;
            case SQL_BIGINT:
                c.cType = SQL_C_SBIGINT, c.width = 8;
                break;
            case SQL_NUMERIC:
            case SQL_DOUBLE:
                c.cType = SQL_C_DOUBLE, c.width = 8;
                break;
            case SQL_TYPE_DATE:
                c.cType = SQL_C_TYPE_DATE, c.width = sizeof(SQL_DATE_STRUCT);
                break;
            default:
                c.cType = SQL_C_CHAR, c.width = static_cast<SQLLEN>(size) + 1;
        }
        c.data.resize(static_cast<size_t>(c.width) * rowArray);
        c.indicators.resize(rowArray);
        Check(SQLBindCol(stmt, i + 1, c.cType, c.data.data(), c.width, c.indicators.data()),
              SQL_HANDLE_STMT, stmt, "SQLBindCol");
    }
    long long rows = 0;
    SQLRETURN rc;
    while (SQL_SUCCEEDED(rc = SQLFetch(stmt))) rows += static_cast<long long>(fetched);
    if (rc != SQL_NO_DATA) Check(rc, SQL_HANDLE_STMT, stmt, "SQLFetch");
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    return rows;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary | std::ios::trunc) << text;
}

}  // namespace

int main(int argc, char** argv) {
    std::string dir;
    std::string driver = KELVARNOST_DBF_DRIVER_PATH;
    int scale = 10000, rounds = 3;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "--scale" && i + 1 < argc)
            scale = std::atoi(argv[++i]);
        else if (a == "--rounds" && i + 1 < argc)
            rounds = std::atoi(argv[++i]);
        else if (a == "--driver" && i + 1 < argc)
            driver = argv[++i];
        else
            dir = a;
    }
    if (scale < 1 || rounds < 1) {
        std::fprintf(stderr,
                     "usage: kelvarnost-bench-fetch [DIR] [--scale N] [--rounds R] "
                     "[--driver PATH]\n");
        return 2;
    }
    try {
        namespace fs = std::filesystem;
        if (dir.empty()) dir = (fs::temp_directory_path() / "kelvarnost-bench-fetch").string();
        const std::string tables = dir + "/base", ini = dir + "/ini";
        fs::create_directories(ini);
        auto t = Clock::now();
        if (!fs::exists(tables + "/1SJOURN.DBF")) {
            demo::GenerateDemoBase(tables, 1, scale);
            std::printf("generated scale %d in %.1f s\n", scale, Since(t));
        }
        WriteFile(ini + "/odbcinst.ini", "[BenchDBF]\nDriver=" + driver + "\n");
        WriteFile(ini + "/odbc.ini", "[BenchFetch]\nDriver=BenchDBF\nDefaultDir=" + tables + "\n");
        setenv("ODBCSYSINI", ini.c_str(), 1);
        setenv("ODBCINI", (ini + "/odbc.ini").c_str(), 1);

        SQLHENV env = SQL_NULL_HENV;
        SQLHDBC dbc = SQL_NULL_HDBC;
        SQLAllocHandle(SQL_HANDLE_ENV, SQL_NULL_HANDLE, &env);
        SQLSetEnvAttr(env, SQL_ATTR_ODBC_VERSION, reinterpret_cast<SQLPOINTER>(SQL_OV_ODBC3), 0);
        SQLAllocHandle(SQL_HANDLE_DBC, env, &dbc);
        std::string in = "DSN=BenchFetch";
        Check(SQLDriverConnect(dbc, nullptr, reinterpret_cast<SQLCHAR*>(in.data()), SQL_NTS,
                               nullptr, 0, nullptr, SQL_DRIVER_NOPROMPT),
              SQL_HANDLE_DBC, dbc, "SQLDriverConnect");

        double engine = 1e9, single = 1e9, array = 1e9;
        long long rows = 0;
        for (int r = 0; r < rounds; ++r) {
            t = Clock::now();
            rows = EngineScan(tables);
            engine = std::min(engine, Since(t));
            t = Clock::now();
            if (OdbcFetch(dbc, 1) != rows) throw std::runtime_error("row counts differ");
            single = std::min(single, Since(t));
            t = Clock::now();
            if (OdbcFetch(dbc, 100) != rows) throw std::runtime_error("row counts differ");
            array = std::min(array, Since(t));
        }
        std::printf("1SJOURN: %lld rows, best of %d rounds\n", rows, rounds);
        std::printf("  engine scan                 %8.3f s\n", engine);
        std::printf("  ODBC, bound, 1 row/fetch    %8.3f s  %.2fx\n", single, single / engine);
        std::printf("  ODBC, bound, 100 rows/fetch %8.3f s  %.2fx\n", array, array / engine);
        SQLDisconnect(dbc);
        SQLFreeHandle(SQL_HANDLE_DBC, dbc);
        SQLFreeHandle(SQL_HANDLE_ENV, env);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "kelvarnost-bench-fetch: %s\n", e.what());
        return 1;
    }
    return 0;
}
