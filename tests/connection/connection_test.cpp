// The connection layer against the project's driver through the driver manager.
#include "connection/connection.h"

#include <gtest/gtest.h>

#include <string>

#include "dbf/writer.h"
#include "tests/analysis/small_base.h"
#include "tests/support/deleted_marks.h"
#include "tests/support/odbc_registration.h"
#include "tests/support/scratch_dir.h"

namespace {

class ConnectionTest : public ::testing::Test {
  protected:
    void SetUp() override {
        testbase::WriteJournal(base_.Path(), {{"     1   ", "  3S"}, {"     2   ", "   4"}});
        // A Cyrillic title travels as Windows-1251 bytes in the file.
        dbf::WriteTable(
            base_.File("DH136.DBF"), {{"IDDOC", 'C', 9}, {"SP45", 'C', 20}},
            {{{"     1   ", "\xcd\xe0\xea\xeb\xe0\xe4\xed\xe0\xff"}}, {{"     2   ", "x"}}});
        testbase::WriteHeader(base_.Path(), "DH77", {});
    }

    void Open(Connection& c) {
        c.SetMode(3);
        c.Open("DSN=" + odbc_.Dsn(), "", "");
    }

    TempDir base_{"kelvarnost-conn"};
    TempOdbc odbc_{base_.Path(), "ConnBase"};
};

TEST_F(ConnectionTest, CurrentCatalogIsTheFolderOfTheTables) {
    Connection c;
    Open(c);
    ASSERT_TRUE(c.IsOpen());
    std::string catalog;
    int found = 0;
    for (const auto& [name, value] : c.Properties())
        if (name == "Current Catalog") catalog = value, ++found;
    EXPECT_EQ(found, 1);
    // The caller adds the separator when it is missing.
    if (!catalog.empty() && catalog.back() == '/') catalog.pop_back();
    EXPECT_EQ(catalog, base_.Path());
    c.Close();
    EXPECT_FALSE(c.IsOpen());
    c.Close();  // twice is harmless
}

TEST_F(ConnectionTest, RecordsetReadsTheFirstRowAsTextWithDeclaredWidths) {
    Connection c;
    Open(c);
    Recordset rs;
    rs.Source = "SELECT TOP 1 `DH136`.* FROM `DH136`";
    rs.ActiveConnection = &c;
    rs.Open();
    ASSERT_FALSE(rs.EOF_());
    EXPECT_EQ(rs.FieldCount(), 2);
    EXPECT_EQ(rs.DefinedSize(0), 9);
    EXPECT_EQ(rs.DefinedSize(1), 20);
    std::string id = rs.FieldValue(0);
    EXPECT_EQ(id.substr(0, 6), "     1");
    std::string title = rs.FieldValue(1);
    while (!title.empty() && title.back() == ' ') title.pop_back();
    EXPECT_EQ(title, "Накладная");
    EXPECT_THROW(rs.FieldValue(2), DbError);
    EXPECT_THROW(rs.FieldValue(-1), DbError);
    rs.Close();
    EXPECT_THROW(rs.EOF_(), DbError);

    // The same object serves the next query, also an empty one; widths are known without a row.
    rs.Source = "SELECT TOP 1 `DH77`.* FROM `DH77`";
    rs.Open();
    EXPECT_TRUE(rs.EOF_());
    EXPECT_EQ(rs.DefinedSize(0), 9);
    EXPECT_THROW(rs.FieldValue(0), DbError);
    rs.Close();

    rs.Source = "SELECT * FROM `1SJOURN` WHERE iddoc='     2   '";
    rs.Open();
    ASSERT_FALSE(rs.EOF_());
    EXPECT_EQ(rs.FieldValue(2), "   4");
    EXPECT_EQ(rs.DefinedSize(2), 4);
    const int16_t count = rs.FieldCount();
    const std::string first = rs.FieldValue(0);
    rs.Close();

    // Only the first columns, when asked: the others count but have no value.
    rs.Open(3);
    EXPECT_EQ(rs.FieldCount(), count);
    EXPECT_EQ(rs.FieldValue(0), first);
    EXPECT_EQ(rs.FieldValue(2), "   4");
    EXPECT_EQ(rs.DefinedSize(2), 4);
    EXPECT_THROW(rs.FieldValue(3), DbError);
    EXPECT_THROW(rs.DefinedSize(3), DbError);
    rs.Close();
}

TEST_F(ConnectionTest, ExecuteCountsTheDeletedRows) {
    Connection c;
    Open(c);
    int32_t affected = -5;
    c.Execute("DELETE `DH136`.* FROM `DH136.dbf` `DH136` WHERE `DH136`.IDDOC = '     2   '",
              affected);
    EXPECT_EQ(affected, 1);
    EXPECT_EQ(DeletedRecordNumbers(base_.File("DH136.DBF")), (std::vector<size_t>{1}));
    c.Execute("DELETE `DH136`.* FROM `DH136.dbf` `DH136` WHERE `DH136`.IDDOC = 'none'", affected);
    EXPECT_EQ(affected, 0);
}

TEST_F(ConnectionTest, FailuresCarryTheDiagnosticText) {
    Connection c;
    int32_t affected = 7;
    // Not open yet: the layer's own text, and the count does not keep an old value.
    try {
        c.Execute("DELETE `DH136`.* FROM `DH136.dbf` `DH136`", affected);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_STREQ(e.what(), kObjectClosedText);
    }
    EXPECT_EQ(affected, 0);
    EXPECT_THROW(c.Properties(), DbError);
    Recordset rs;
    rs.Source = "SELECT * FROM `DH136`";
    rs.ActiveConnection = &c;
    EXPECT_THROW(rs.Open(), DbError);

    Open(c);
    affected = 7;
    try {
        c.Execute("DELETE FROM `NOSUCHTABLE.dbf` `X` WHERE", affected);
        FAIL();
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("SQLSTATE"), std::string::npos) << e.what();
    }
    EXPECT_EQ(affected, 0);
    rs.Source = "SELECT * FROM `NOSUCHTABLE`";
    EXPECT_THROW(rs.Open(), DbError);
    EXPECT_THROW(rs.EOF_(), DbError);  // a failed open leaves it closed

    // The commands share one statement: after a failure, after a query that left rows unread
    // and after a reconnect, the next command runs.
    rs.Source = "SELECT * FROM `DH136`";
    rs.Open();
    EXPECT_FALSE(rs.EOF_());
    rs.Close();
    c.Execute("DELETE `DH136`.* FROM `DH136.dbf` `DH136` WHERE `DH136`.IDDOC = 'none'", affected);
    EXPECT_EQ(affected, 0);
    c.Close();
    Open(c);
    rs.Open();
    EXPECT_EQ(rs.FieldValue(0).substr(0, 6), "     1");
    rs.Close();

    Connection other;
    try {
        other.Open("DSN=NoSuchDsnAnywhere", "", "");
        FAIL();
    } catch (const DbError& e) {
        EXPECT_NE(std::string(e.what()).find("IM002"), std::string::npos) << e.what();
    }
    EXPECT_FALSE(other.IsOpen());
}

}  // namespace
