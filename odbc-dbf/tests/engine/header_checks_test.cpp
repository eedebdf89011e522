// Files whose header does not describe their records are refused as damaged, before any write;
// a version the driver does not read is named as such; dBASE III's NUL after the descriptors is
// no damage.
#include <gtest/gtest.h>

#include "dbf/writer.h"
#include "tests/engine/engine_fixture.h"

using namespace enginetest;

namespace {

// Two fields (header 32 + 2 * 32 + 1 = 97 bytes), three records of 1 + 9 + 2 bytes.
std::string SmallTable(const TempDir& dir) {
    std::string path = dir.File("T.DBF");
    dbf::WriteTable(path, {{"IDDOC", 'C', 9}, {"N", 'N', 2}},
                    {{{"     1   ", "1"}}, {{"     2   ", "2"}}, {{"     3   ", "3"}}},
                    {2004, 1, 1});
    return path;
}

// The length is stored low byte first in bytes 8 and 9, so 98 becomes 0x62 and 0x00. Only the
// number changes; the caller must move the records itself if they are to match.
void SetHeaderLength(std::string& bytes, unsigned length) {
    bytes[8] = static_cast<char>(length & 0xFF);
    bytes[9] = static_cast<char>(length >> 8);
}

}  // namespace

TEST(HeaderChecks, DamagedOrUnknownFilesAreRefusedBeforeAnyWrite) {
    struct Case {
        const char* what;
        void (*patch)(std::string&);
        const char* message;
    };
    // Offsets follow from the 97-byte header and 12-byte records: 97 + 12 = 109 is the deletion
    // flag of record 2. The version is byte 0.
    const Case cases[] = {
        {"header one byte too long", [](std::string& b) { SetHeaderLength(b, 98); },
         "header length 98 does not match its field descriptors (97 bytes)"},
        {"a record without a deletion flag", [](std::string& b) { b[97 + 12] = 'X'; },
         "is damaged: record 2 does not start with a deletion flag"},
        {"an unknown version", [](std::string& b) { b[0] = 0x07; }, "unsupported DBF version 0x07"},
        {"a memo version of FoxBASE", [](std::string& b) { b[0] = static_cast<char>(0xFB); },
         "unsupported DBF version 0xFB"},
    };
    for (const Case& c : cases) {
        TempDir dir;
        const std::string path = SmallTable(dir);
        std::string bytes = ReadBytes(path);
        c.patch(bytes);
        WriteBytes(path, bytes);
        dbf::Database db(dir.Path());
        // The DELETE would match every record. With the bad flag in record 2, record 1 is a good
        // match that comes first, so it must not be marked before the damage is found.
        for (const char* sql : {"SELECT * FROM T", "DELETE FROM T WHERE N > 0"}) {
            try {
                db.Execute(sql);
                ADD_FAILURE() << c.what << ": no error for " << sql;
            } catch (const dbf::Error& e) {
                EXPECT_EQ(e.sqlstate(), "HY000") << c.what;
                EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos)
                    << c.what << " -> " << e.what();
            }
        }
        // The comparison is with the patched bytes, since those are what the file held when the
        // statements ran.
        EXPECT_EQ(ReadBytes(path), bytes) << c.what;
    }
}

TEST(HeaderChecks, DbaseIIIsNulAfterTheDescriptorsIsRead) {
    TempDir dir;
    const std::string path = SmallTable(dir);
    std::string bytes = ReadBytes(path);
    // The NUL goes in right after the terminator at offset 96 and moves the records to offset 98,
    // so the header length has to be raised with it. In the refused case of the same length, byte
    // 97 is the flag of the first record instead.
    bytes.insert(97, 1, '\0');
    SetHeaderLength(bytes, 98);
    WriteBytes(path, bytes);
    dbf::Database db(dir.Path());
    // Finding the key and its number in record 2 shows that the records are read from their
    // shifted place.
    const auto r = db.Execute("SELECT N FROM T WHERE IDDOC = '     2   '").rows;
    ASSERT_EQ(r.rows.size(), 1u);
    EXPECT_EQ(r.rows[0][0].text, "2");
    EXPECT_EQ(db.Execute("DELETE FROM T WHERE N = 3").rowsAffected, 1);
    // Flags locates records by the header length, so this shows that the mark was written at 98 +
    // 2 * 12 = 122, the flag of record 3.
    EXPECT_EQ(Flags(path), "  *");
}

TEST(Comparisons, LogicalWithOneAndZeroDateWithIsoText) {
    TempDir dir;
    // T and Y both stand for true, and the third row has an unknown logical value and a blank
    // date, so it tests NULL in both columns.
    dbf::WriteTable(dir.File("T.DBF"), {{"OK", 'L', 1}, {"BORN", 'D', 8}},
                    {{{"T", "20040501"}}, {{"F", "20041231"}}, {{"?", ""}}, {{"Y", "20050101"}}},
                    {2004, 1, 1});
    dbf::Database db(dir.Path());
    const auto count = [&](const std::string& where) {
        return db.Execute("SELECT COUNT(*) FROM T WHERE " + where).rows.rows[0][0].text;
    };
    // Text in ISO form is compared as a date, on either side of the operator. BORN < '2005-01-01'
    // takes the two dates of 2004 and leaves out both the equal date and the blank one, hence 2.
    const std::pair<const char*, const char*> cases[] = {
        {"OK = 1", "2"},
        {"OK = 0", "1"},
        {"1 = OK", "2"},
        {"OK <> 1", "1"},  // unknown stays out
        {"BORN = '2004-05-01'", "1"},
        {"BORN < '2005-01-01'", "2"},
        {"'2004-12-31' <= BORN", "2"},
        {"BORN = {d '2004-12-31'}", "1"},
        {"BORN <> '2004-05-01'", "2"},  // the blank date is NULL
    };
    for (const auto& [where, n] : cases) EXPECT_EQ(count(where), n) << where;

    // A number other than 0 or 1 is an error for a logical field, not merely a comparison without
    // matches. A date text must exist in the calendar and be in ISO order, so the day-first form
    // fails with the same state as month 13.
    const std::pair<const char*, const char*> errors[] = {
        {"OK = 2", "42000"},
        {"BORN = '2004-13-01'", "22007"},
        {"BORN = '01.05.2004'", "22007"},
    };
    for (const auto& [where, state] : errors) {
        try {
            // The count is dropped because only the exception matters here.
            count(where);
            ADD_FAILURE() << "no error for " << where;
        } catch (const dbf::Error& e) {
            EXPECT_EQ(e.sqlstate(), state) << where << " -> " << e.what();
        }
    }
}
