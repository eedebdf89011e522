// The folder's listing kept between statements: a file added, removed or renamed after a
// statement is seen by the next one on the same Database.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <string>
#include <vector>

#include "dbf/writer.h"
#include "tests/engine/engine_fixture.h"

using namespace enginetest;

namespace {

void WriteCounted(const std::string& path, int records) {
    std::vector<dbf::RecordDef> rows(static_cast<size_t>(records), dbf::RecordDef{{"1"}});
    dbf::WriteTable(path, {{"N", 'N', 3}}, rows, {2006, 1, 1});
}

std::string CountOf(dbf::Database& db, const std::string& table) {
    try {
        return db.Execute("SELECT COUNT(*) FROM " + table, true).rows.rows.at(0).at(0).text;
    } catch (const dbf::Error& e) {
        return e.sqlstate();
    }
}

TEST(FolderListing, ChangesAfterAStatementAreSeenByTheNext) {
    namespace fs = std::filesystem;
    struct Case {
        const char* what;
        std::function<void(const TempDir&)> change;
        const char* table;
        const char* expected;  // the count, or the failure's SQLSTATE
    };
    const std::vector<Case> cases = {
        {"a table added", [](const TempDir& d) { WriteCounted(d.File("T2.DBF"), 2); }, "T2", "2"},
        {"the table removed", [](const TempDir& d) { fs::remove(d.File("T1.DBF")); }, "T1",
         "42S02"},
        {"the table renamed in case",
         [](const TempDir& d) { fs::rename(d.File("T1.DBF"), d.File("t1.dbf")); }, "T1", "1"},
#ifndef _WIN32  // a Windows folder holds no two names that differ only in case
        {"a second table differing in case",
         [](const TempDir& d) { WriteCounted(d.File("t1.dbf"), 2); }, "T1", "HY000"},
#endif
    };
    for (const Case& c : cases) {
        const TempDir dir;
        WriteCounted(dir.File("T1.DBF"), 1);
        WriteBytes(dir.File("T1.CDX"), "index");
        Settle();  // the listing the first statement makes is kept
        dbf::Database db(dir.Path());
        ASSERT_EQ(CountOf(db, "T1"), "1") << c.what;
        c.change(dir);
        EXPECT_EQ(CountOf(db, c.table), c.expected) << c.what;
    }
}

TEST(FolderListing, TablesAreFilesOrLinksToFiles) {
#ifdef _WIN32
    GTEST_SKIP() << "links need a privilege on Windows, and Wine makes none";
#endif
    namespace fs = std::filesystem;
    const TempDir dir;
    WriteCounted(dir.File("T1.DBF"), 1);
    fs::create_directory(dir.File("FOLDER.DBF"));
    fs::create_symlink(dir.File("T1.DBF"), dir.File("LINK.DBF"));
    fs::create_symlink(dir.File("GONE.DBF"), dir.File("DANGLING.DBF"));
    dbf::Database db(dir.Path() + "/");
    EXPECT_EQ(db.TableNames(), (std::vector<std::string>{"LINK", "T1"}));
    EXPECT_EQ(CountOf(db, "link"), "1");
    EXPECT_EQ(CountOf(db, "FOLDER"), "42S02");
}

}  // namespace
