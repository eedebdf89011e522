// Threads through the driver manager to the driver, meant to run under ThreadSanitizer: two
// threads sharing one connection, and two threads each with a connection to the same folder.
// The driver manager is told not to serialize anything (Threading=0), so the driver's own
// locking is what keeps the calls apart.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include "tests/support/deleted_marks.h"
#include "tests/support/odbc_client.h"
#include "tests/support/scratch_dir.h"
#include "tools/demo_base/demo_base.h"

namespace {

const char kDsn[] = "KelvarnostThreads";

// A registration of the driver and a folder of tables for this process alone: the driver manager
// reads the registration once per process, so every test uses the same folder.
class Registration {
  public:
    static Registration& Get() {
        static Registration registration;
        return registration;
    }
    const std::string& Tables() const { return tables_.Path(); }

  private:
    Registration() {
        const std::string tables = tables_.Path();
        std::ofstream(dir_.File("odbcinst.ini"))
            << "[Kelvarnost DBF threads]\nDriver=" KELVARNOST_DBF_DRIVER_PATH "\nThreading=0\n";
        std::ofstream(dir_.File("odbc.ini"))
            << "[" << kDsn << "]\nDriver=Kelvarnost DBF threads\nDefaultDir=" << tables << "\n";
        setenv("ODBCSYSINI", dir_.Path().c_str(), 1);
        setenv("ODBCINI", dir_.File("odbc.ini").c_str(), 1);
    }

    TempDir dir_{"kelvarnost-threads-odbc"};
    TempDir tables_{"kelvarnost-threads-base"};
};

struct Outcome {
    bool ok = false;
    SQLLEN rows = 0;
    std::string diagnostic;
};

Outcome Execute(SQLHDBC dbc, const std::string& sql) {
    OdbcHandle stmt(SQL_HANDLE_STMT, dbc);
    std::string text = sql;
    const SQLRETURN rc =
        SQLExecDirect(stmt.get(), reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS);
    Outcome o;
    o.ok = SQL_SUCCEEDED(rc) || rc == SQL_NO_DATA;
    if (!o.ok) {
        o.diagnostic = stmt.Diagnostic();
        return o;
    }
    if (rc != SQL_NO_DATA) SQLRowCount(stmt.get(), &o.rows);
    SQLBIGINT count = 0;
    SQLLEN indicator = 0;
    if (SQL_SUCCEEDED(SQLFetch(stmt.get())) &&
        SQL_SUCCEEDED(SQLGetData(stmt.get(), 1, SQL_C_SBIGINT, &count, 0, &indicator)))
        o.rows = static_cast<SQLLEN>(count);
    return o;
}

std::string HeaderDelete(const std::string& h) {
    return "DELETE `" + h + "`.* FROM `1SJOURN.DBF` `1SJOURN`, `" + h + ".dbf` `" + h +
           "` WHERE `1SJOURN`.IDDOC =`" + h + "`.IDDOC AND ((`1SJOURN`.DATE<{d '" +
           demo::kDemoCutoff + "'}))";
}

std::string TotalsDelete(const std::string& g) {
    return "DELETE `" + g + "`.* FROM `" + g + ".dbf` `" + g + "` WHERE `" + g + "`.PERIOD<{d '" +
           demo::kDemoCutoff + "'}";
}

class Threads : public ::testing::Test {
  protected:
    void SetUp() override {
        for (const auto& e : std::filesystem::directory_iterator(dir))
            std::filesystem::remove_all(e.path());
        summary = demo::GenerateDemoBase(dir, 3, 2);
    }

    // Thread `part` of two: the header tables of every other kind, a count of the journal
    // between them, and every totals table, which the other thread deletes from too. A table
    // the other connection has open for writing answers "in use" and is tried again.
    void Work(SQLHDBC dbc, size_t part, std::vector<std::string>& failures) {
        for (size_t k = part; k < summary.kinds.size(); k += 2) {
            const std::string& h = summary.kinds[k].header;
            const Outcome d = Until(dbc, HeaderDelete(h));
            if (!d.ok)
                failures.push_back(h + ": " + d.diagnostic);
            else if (d.rows != summary.old.at(h))
                failures.push_back(h + ": " + std::to_string(d.rows) + " rows");
            const Outcome c = Until(dbc, "SELECT COUNT(*) FROM `1SJOURN.DBF` `1SJOURN`");
            if (!c.ok || c.rows != summary.records.at("1SJOURN") - summary.deleted.at("1SJOURN"))
                failures.push_back("count: " + c.diagnostic + " " + std::to_string(c.rows));
        }
        for (const std::string& g : summary.totals) {
            const Outcome d = Until(dbc, TotalsDelete(g));
            if (!d.ok) failures.push_back(g + ": " + d.diagnostic);
            totalsRows += d.rows;
        }
    }

    static Outcome Until(SQLHDBC dbc, const std::string& sql) {
        for (;;) {
            Outcome o = Execute(dbc, sql);
            if (o.ok || o.diagnostic.find("in use") == std::string::npos) return o;
            std::this_thread::yield();
        }
    }

    // Every table holds exactly the marks of the statements, each deleted once.
    void ExpectPurged() {
        EXPECT_EQ(totalsRows.load(), [&] {
            int64_t n = 0;
            for (const auto& g : summary.totals) n += summary.old.at(g);
            return n;
        }());
        std::vector<std::string> touched;
        for (const auto& k : summary.kinds) touched.push_back(k.header);
        touched.insert(touched.end(), summary.totals.begin(), summary.totals.end());
        for (const auto& [table, records] : summary.records) {
            const bool purged = std::count(touched.begin(), touched.end(), table) > 0;
            const auto marks = ReadDeletedMarks(dir + "/" + table + ".DBF");
            EXPECT_EQ(static_cast<int64_t>(std::count(marks.begin(), marks.end(), true)),
                      summary.deleted.at(table) + (purged ? summary.old.at(table) : 0))
                << table;
        }
    }

    const std::string dir = Registration::Get().Tables();
    demo::DemoBaseSummary summary;
    std::atomic<int64_t> totalsRows{0};
};

TEST_F(Threads, TwoThreadsShareOneConnection) {
    OdbcConnection conn;
    ASSERT_TRUE(SQL_SUCCEEDED(conn.DriverConnect(std::string("DSN=") + kDsn))) << conn.Diagnostic();
    std::vector<std::string> failures[2];
    std::thread a([&] { Work(conn.dbc(), 0, failures[0]); });
    std::thread b([&] { Work(conn.dbc(), 1, failures[1]); });
    a.join();
    b.join();
    for (const auto& f : failures) EXPECT_TRUE(f.empty()) << f.front();
    ExpectPurged();
}

TEST_F(Threads, TwoConnectionsToOneFolder) {
    OdbcConnection first, second;
    for (OdbcConnection* c : {&first, &second})
        ASSERT_TRUE(SQL_SUCCEEDED(c->DriverConnect(std::string("DSN=") + kDsn))) << c->Diagnostic();
    std::vector<std::string> failures[2];
    std::thread a([&] { Work(first.dbc(), 0, failures[0]); });
    std::thread b([&] { Work(second.dbc(), 1, failures[1]); });
    a.join();
    b.join();
    for (const auto& f : failures) EXPECT_TRUE(f.empty()) << f.front();
    ExpectPurged();
}

}  // namespace
