// Files other software wrote, through the driver manager: the column types a client sees, memos
// fetched in pieces, Visual FoxPro values in their C types, and the CodePage key.
#include <gtest/gtest.h>
#include <sql.h>
#include <sqlext.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "tests/support/odbc_client.h"
#include "tests/support/odbc_registration.h"
#include "tests/support/scratch_dir.h"

namespace {

// Checks what an ODBC client gets from tables that a Python script writes into a temporary folder
// before each test. Execute connects, runs one statement and hands back its handle, which the test
// reads and then frees while its connection is still in scope. The last test goes the other way:
// it deletes through the driver and lets the script read the table back, so the result is judged
// by other readers.
class ForeignFilesOdbc : public ::testing::Test {
  protected:
    ForeignFilesOdbc() : odbc_(tables_.Path()) {}
    // ASSERT works here but not in a constructor, and its failure keeps the test body from
    // running. The script's path is a string literal joined at compile time, and the folder is
    // quoted for the shell.
    void SetUp() override {
        const std::string cmd =
            "/usr/bin/python3 " DBFODBC_PYTHON_TABLES " write '" + tables_.Path() + "'";
        ASSERT_EQ(std::system(cmd.c_str()), 0);
    }

    // A statement run on `conn`, connected with the extra connection string keys.
    SQLHSTMT Execute(OdbcConnection& conn, const std::string& sql, const std::string& keys = "") {
        EXPECT_TRUE(SQL_SUCCEEDED(conn.DriverConnect("DSN=" + odbc_.Dsn() + keys)))
            << conn.Diagnostic();
        SQLHSTMT stmt = SQL_NULL_HSTMT;
        EXPECT_TRUE(SQL_SUCCEEDED(SQLAllocHandle(SQL_HANDLE_STMT, conn.dbc(), &stmt)));
        std::string text = sql;
        EXPECT_TRUE(
            SQL_SUCCEEDED(SQLExecDirect(stmt, reinterpret_cast<SQLCHAR*>(text.data()), SQL_NTS)));
        return stmt;
    }

    TempDir tables_;
    TempOdbc odbc_;
};

// A file that can't be opened gives an empty string, so callers have to rule that out before
// comparing. The character is kept as an int because a 0xFF byte would otherwise look like EOF.
std::string FileBytes(const std::string& path) {
    std::string bytes;
    if (FILE* f = std::fopen(path.c_str(), "rb")) {
        for (int c; (c = std::fgetc(f)) != EOF;) bytes += static_cast<char>(c);
        std::fclose(f);
    }
    return bytes;
}

// Returns 0, which is SQL_UNKNOWN_TYPE, if the column can't be described, so a comparison with a
// real type then fails.
SQLSMALLINT ColumnType(SQLHSTMT stmt, SQLUSMALLINT column) {
    SQLCHAR name[64];
    SQLSMALLINT nameLength = 0, type = 0, decimals = 0, nullable = 0;
    SQLULEN size = 0;
    SQLDescribeCol(stmt, column, name, sizeof name, &nameLength, &type, &size, &decimals,
                   &nullable);
    return type;
}

}  // namespace

TEST_F(ForeignFilesOdbc, MemoIsLongTextFetchedInPieces) {
    OdbcConnection conn;
    SQLHSTMT stmt = Execute(conn, "SELECT NAME, NOTE FROM fp_866 WHERE NAME = 'Петров'");
    EXPECT_EQ(ColumnType(stmt, 1), SQL_CHAR);
    EXPECT_EQ(ColumnType(stmt, 2), SQL_LONGVARCHAR);
    ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
    // The name in the WHERE clause has no padding but the field does: the comparison ignores
    // trailing spaces, while the fetched value keeps them.
    EXPECT_EQ(GetText(stmt, 1), "Петров              ");
    std::u16string note;
    // Room for 49 characters and a terminator. Thirteen full pieces make 637 characters and the
    // fourteenth brings the last 3.
    char16_t piece[50];
    SQLLEN length = 0;
    SQLRETURN rc;
    int pieces = 0;
    while ((rc = SQLGetData(stmt, 2, SQL_C_WCHAR, piece, sizeof piece, &length)) != SQL_NO_DATA) {
        ASSERT_TRUE(SQL_SUCCEEDED(rc));
        note += piece;
        ++pieces;
    }
    std::u16string expected;
    // The phrase is 16 characters with its trailing space, so 40 of them make 640.
    for (int i = 0; i < 40; ++i) expected += u"Длинная заметка ";
    EXPECT_EQ(note, expected);
    EXPECT_EQ(pieces, 14);  // 640 characters, 49 a piece
    EXPECT_EQ(SQLFetch(stmt), SQL_NO_DATA);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

TEST_F(ForeignFilesOdbc, VisualFoxProValuesInTheirCTypes) {
    OdbcConnection conn;
    SQLHSTMT stmt = Execute(conn, "SELECT QTY, STAMP, PRICE, RATE, PIC FROM vfp_1251");
    EXPECT_EQ(ColumnType(stmt, 1), SQL_INTEGER);
    EXPECT_EQ(ColumnType(stmt, 2), SQL_TYPE_TIMESTAMP);
    EXPECT_EQ(ColumnType(stmt, 3), SQL_DECIMAL);
    EXPECT_EQ(ColumnType(stmt, 4), SQL_DOUBLE);
    EXPECT_EQ(ColumnType(stmt, 5), SQL_LONGVARBINARY);
    ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
    SQLINTEGER qty = 0;
    SQLLEN length = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(stmt, 1, SQL_C_SLONG, &qty, 0, &length)));
    EXPECT_EQ(qty, 42);
    SQL_TIMESTAMP_STRUCT ts{};
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(stmt, 2, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &length)));
    // Date and time are each packed into one number so that a single comparison covers three
    // fields: 2004, 5, 1 becomes 20040501 and 13:45:07 becomes 134507.
    EXPECT_EQ(ts.year * 10000 + ts.month * 100 + ts.day, 20040501);
    EXPECT_EQ(ts.hour * 10000 + ts.minute * 100 + ts.second, 134507);
    // Read as text to see all four decimals, which a double wouldn't show.
    EXPECT_EQ(GetText(stmt, 3), "10.5000");
    double rate = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(stmt, 4, SQL_C_DOUBLE, &rate, 0, &length)));
    EXPECT_DOUBLE_EQ(rate, 5.25);
    char bytes[16] = {};
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(stmt, 5, SQL_C_BINARY, bytes, sizeof bytes, &length)));
    // The value begins with a zero byte, so both strings are built with an explicit length; as C
    // strings they would be empty.
    EXPECT_EQ(std::string(bytes, static_cast<size_t>(length)), std::string("\0\1bin", 5));
    ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
    ASSERT_TRUE(SQL_SUCCEEDED(SQLGetData(stmt, 2, SQL_C_TYPE_TIMESTAMP, &ts, sizeof ts, &length)));
    // The second record has no timestamp, which only the length shows: ts may still hold the first
    // one.
    EXPECT_EQ(length, SQL_NULL_DATA);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);
}

TEST_F(ForeignFilesOdbc, CodePageKeyForcesOrIsRefused) {
    {
        OdbcConnection conn;
        // The forced code page is used in place of the table's own, so the same stored bytes turn
        // into other letters. There are six of them, two bytes each in UTF-8, hence the 12 bytes
        // compared.
        SQLHSTMT stmt = Execute(conn, "SELECT NAME FROM db3_1251", ";CodePage=force:1252");
        ASSERT_EQ(SQLFetch(stmt), SQL_SUCCESS);
        EXPECT_EQ(GetText(stmt, 1).substr(0, 12),
                  "\xC3\x8F\xC3\xA5\xC3\xB2\xC3\xB0\xC3\xAE\xC3\xA2");
        SQLFreeHandle(SQL_HANDLE_STMT, stmt);
    }
    // Connects directly because Execute expects success. An unknown code page must fail at connect
    // time, before any text is read with it, and the message has to name the value.
    OdbcConnection refused;
    EXPECT_FALSE(SQL_SUCCEEDED(refused.DriverConnect("DSN=" + odbc_.Dsn() + ";CodePage=klingon")));
    EXPECT_NE(refused.Diagnostic().find("CodePage klingon"), std::string::npos)
        << refused.Diagnostic();
}

TEST_F(ForeignFilesOdbc, DeleteThroughTheDriverIsWhatOtherReadersSee) {
    const std::string memo = tables_.File("vfp_866.fpt");
    const std::string memoBefore = FileBytes(memo);
    // Two empty strings would compare equal at the end, so the memo file must have been read.
    ASSERT_FALSE(memoBefore.empty());
    OdbcConnection conn;
    SQLHSTMT stmt = Execute(conn, "DELETE FROM vfp_866 WHERE NAME = 'Иванов'");
    SQLLEN rows = 0;
    ASSERT_TRUE(SQL_SUCCEEDED(SQLRowCount(stmt, &rows)));
    EXPECT_EQ(rows, 1);
    SQLFreeHandle(SQL_HANDLE_STMT, stmt);

    const std::string cmd =
        "/usr/bin/python3 " DBFODBC_PYTHON_TABLES " read '" + tables_.Path() + "' vfp_866";
    std::string out;
    FILE* pipe = popen(cmd.c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    // The output is read to its end before pclose, which waits for the script and returns its exit
    // status.
    for (int c; (c = std::fgetc(pipe)) != EOF;) out += static_cast<char>(c);
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(out,
              "dbf live=Петров,Smith deleted=Иванов\n"
              "dbfread live=Петров,Smith deleted=Иванов\n");
    // Deleting marks the record in the table and leaves its memo text alone, so the memo file must
    // be the same byte for byte.
    EXPECT_EQ(FileBytes(memo), memoBefore);
}
