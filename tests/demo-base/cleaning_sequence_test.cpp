// The analysis queries and the cleaning's whole statement sequence on a generated base: every
// statement as the program builds it, the counts it returns and the records it leaves marked.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cstdio>
#include <ctime>
#include <filesystem>
#include <set>

#include "odbc-dbf/tests/engine/engine_fixture.h"
#include "tools/demo_base/demo_base.h"

using namespace enginetest;

namespace {

constexpr int kScale = 3;  // 300 documents

struct Base {
    TempDir dir;
    demo::DemoBaseSummary summary = demo::GenerateDemoBase(dir.Path(), 7, kScale);
    dbf::Database db{dir.Path()};
};

int64_t Deleted(const std::string& path) {
    int64_t n = 0;
    for (char c : Flags(path)) n += c == '*';
    return n;
}

// Runs the sequence; `kept` are the kind codes the user ticked.
std::map<std::string, int64_t> RunCleaning(Base& b, const std::set<std::string>& kept) {
    std::map<std::string, int64_t> counts;
    const std::string d = b.summary.cutoff;
    auto run = [&](const std::string& table, const std::string& sql) {
        counts[table] = b.db.Execute(sql).rowsAffected;
    };
    std::string keptClause;
    for (const auto& k : b.summary.kinds) {
        if (kept.count(k.code)) {
            keptClause += KeptTerm(k.code);
            continue;
        }
        run(k.header, HeaderStatement(k.header, d));
        const std::string lines = "DT" + k.header.substr(2);
        if (k.lines.empty()) {
            EXPECT_THROW(b.db.Execute(LinesStatement(lines, d)), dbf::Error) << lines;
        } else {
            run(lines, LinesStatement(lines, d));
        }
    }
    for (const auto& g : b.summary.totals) run(g, TotalsStatement(g, d));
    for (const auto& a : b.summary.movements) run(a, MovementsStatement(a, keptClause, d));
    run("1SJOURN", JournalStatement(keptClause, d));
    for (const char* s : {"1sentry", "1soper", "1sconst", "1scrdoc"}) run(s, SystemStatement(s, d));
    return counts;
}

std::string Upper(std::string s) {
    for (char& c : s) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return s;
}

}  // namespace

TEST(CleaningSequence, StatementsAsBuiltParse) {
    // One of each, literally, as the program sends them.
    for (const char* sql : {
             "DELETE `DH12`.* FROM `1SJOURN.DBF` `1SJOURN`, `DH12.dbf` `DH12` WHERE "
             "`1SJOURN`.IDDOC =`DH12`.IDDOC AND ((`1SJOURN`.DATE<{d '2005-01-01'}))",
             "DELETE `DT12`.* FROM `1SJOURN.DBF` `1SJOURN`, `DT12.dbf` `DT12` WHERE "
             "`1SJOURN`.IDDOC = `DT12`.IDDOC AND ((`1SJOURN`.DATE<{d '2005-01-01'}))",
             "DELETE `RA405`.* FROM `1SJOURN.DBF` `1SJOURN`, `RA405.dbf` `RA405` WHERE "
             "`1SJOURN`.IDDOC =`RA405`.IDDOC AND  `1sjourn`.IDDOCDEF<>'  3S' AND  "
             "`1sjourn`.IDDOCDEF<>'   C' AND ((`1SJOURN`.DATE<{d '2005-01-01'}))",
             "DELETE `1sjourn`.* FROM `1sjourn.dbf` `1sjourn` WHERE   `1sjourn`.DATE<{d "
             "'2005-01-01'}",
             "DELETE `1sconst`.* FROM `1sconst.dbf` `1sconst` WHERE objid <> '     0   ' AND "
             "`1sconst`.DATE<{d '2005-01-01'}",
         }) {
        Base b;
        EXPECT_NO_THROW(b.db.Execute(sql)) << sql;
    }
}

TEST(CleaningSequence, AnalysisQueriesFindTheKind) {
    Base b;
    for (const auto& k : b.summary.kinds) {
        const auto sample = b.db.Execute(SampleStatement(k.header));
        ASSERT_TRUE(sample.isQuery);
        ASSERT_EQ(sample.rows.rows.size(), 1u) << k.header;
        const std::string id = sample.rows.rows[0][0].text;
        ASSERT_EQ(id.size(), 9u) << "C cells keep their trailing spaces";
        const auto journal = b.db.Execute(KindStatement(id));
        ASSERT_GE(journal.rows.rows.size(), 1u) << id;
        EXPECT_EQ(journal.rows.rows[0][2].text, k.code);
        EXPECT_EQ(journal.rows.columns[2].width, 4);
    }
    // Document 5 (the first of DH230) is marked deleted, so TOP 1 skips to document 15.
    EXPECT_EQ(b.db.Execute(SampleStatement("DH230")).rows.rows[0][0].text, "     G   ");
}

TEST(CleaningSequence, EveryDocumentIsLookedUpByItsId) {
    // More lookups on one connection than the journal's kept index answers by comparing every
    // print: the later ones go through its records grouped by print.
    TempDir dir;
    demo::GenerateDemoBase(dir.Path(), 7, kScale, {40, 0, false});
    Settle();
    dbf::Database db(dir.Path());
    const auto journal = db.Execute("SELECT IDDOC, IDDOCDEF FROM 1SJOURN");
    ASSERT_GT(journal.rows.rows.size(), 100u);
    for (const auto& row : journal.rows.rows) {
        const auto found = db.Execute(KindStatement(row[0].text));
        ASSERT_EQ(found.rows.rows.size(), 1u) << row[0].text;
        EXPECT_EQ(found.rows.rows[0][2].text, row[1].text) << row[0].text;
    }
    // Document 70's journal row is marked deleted (the second of its kind: the first names the
    // kind); no document has the last id.
    for (const char* absent : {"    1Z   ", "  ZZZZ   "})
        EXPECT_TRUE(db.Execute(KindStatement(absent)).rows.rows.empty()) << absent;
}

TEST(CleaningSequence, NothingKeptDeletesEveryOldRecordOnce) {
    Base b;
    const auto counts = RunCleaning(b, {});
    for (const auto& [table, n] : counts) {
        const std::string name = Upper(table);
        EXPECT_EQ(n, b.summary.old.at(name)) << table;
        EXPECT_GT(n, 0) << table;
        EXPECT_EQ(Deleted(b.dir.File(name + ".DBF")), b.summary.deleted.at(name) + n) << table;
    }
    // Every table but the references was touched; running again finds nothing more.
    EXPECT_EQ(counts.size(), b.summary.records.size() - 2);
    EXPECT_EQ(RunCleaning(b, {}).at("1SJOURN"), 0);
}

TEST(CleaningSequence, KeptKindsSpareTheirJournalAndMovements) {
    Base b;
    const std::set<std::string> kept = {"  3S", "   C"};
    const auto counts = RunCleaning(b, kept);
    EXPECT_EQ(counts.count("DH136"), 0u);
    EXPECT_EQ(counts.count("DH12"), 0u);
    for (const std::string table : {"1SJOURN", "RA405", "RA1520"}) {
        int64_t expected = 0;
        for (const auto& [code, n] : b.summary.oldByKind.at(table))
            if (!kept.count(code)) expected += n;
        EXPECT_EQ(counts.at(table), expected) << table;
        EXPECT_LT(expected, b.summary.old.at(table)) << table;
    }
    // The kept kinds' headers are untouched.
    EXPECT_EQ(Deleted(b.dir.File("DH136.DBF")), b.summary.deleted.at("DH136"));
}

// A reader nobody here wrote must see the same deleted records and the same values.
TEST(CleaningSequence, DbfreadAgrees) {
    if (std::system("/usr/bin/python3 -c 'import dbfread' 2>/dev/null") != 0)
        GTEST_SKIP() << "python3-dbfread is not installed";
    Base b;
    RunCleaning(b, {"  3S"});
    const std::string script = b.dir.File("check.py");
    WriteBytes(script,
               "import dbfread, glob, os, sys\n"
               "for p in sorted(glob.glob(sys.argv[1] + '/*.DBF')):\n"
               "    t = dbfread.DBF(p, encoding='cp1251', load=True, char_decode_errors='strict')\n"
               "    print(os.path.basename(p)[:-4], len(t.records), len(t.deleted))\n");
    FILE* pipe = popen(("/usr/bin/python3 " + script + " " + b.dir.Path()).c_str(), "r");
    ASSERT_NE(pipe, nullptr);
    char name[64];
    long live = 0, deleted = 0;
    int tables = 0;
    while (std::fscanf(pipe, "%63s %ld %ld", name, &live, &deleted) == 3) {
        ++tables;
        EXPECT_EQ(deleted, Deleted(b.dir.File(std::string(name) + ".DBF"))) << name;
        const auto count = b.db.Execute("SELECT COUNT(*) FROM `" + std::string(name) + "`");
        EXPECT_EQ(count.rows.rows[0][0].text, std::to_string(live)) << name;
    }
    EXPECT_EQ(pclose(pipe), 0);
    EXPECT_EQ(tables, static_cast<int>(b.summary.records.size()));
}

// The same sequence against a restatement of its rules in Python, record by record: on files just
// written, and on files the engine may keep keys of (last changed an hour ago), after the
// analysis' queries as a run sends them.
TEST(CleaningSequence, EveryRecordAsAnIndependentOracleSays) {
    for (const bool settled : {false, true}) {
        SCOPED_TRACE(settled ? "settled files" : "fresh files");
        const std::set<std::string> kept = {"  3S", "  1S"};  // DH136 and a kind the base lacks
        Base b;
        TempDir before;
        std::filesystem::copy(b.dir.Path(), before.Path(),
                              std::filesystem::copy_options::recursive);
        if (settled) {
            const timespec old[2] = {{std::time(nullptr) - 3600, 0},
                                     {std::time(nullptr) - 3600, 0}};
            for (const auto& e : std::filesystem::directory_iterator(b.dir.Path()))
                ASSERT_EQ(utimensat(AT_FDCWD, e.path().c_str(), old, 0), 0);
            for (const auto& k : b.summary.kinds) {
                const auto sample = b.db.Execute(SampleStatement(k.header));
                ASSERT_EQ(b.db.Execute(KindStatement(sample.rows.rows.at(0).at(0).text))
                              .rows.rows.at(0)
                              .at(2)
                              .text,
                          k.code);
            }
        }
        RunCleaning(b, kept);
        std::string kinds, numbers;
        for (const auto& k : kept) kinds += (kinds.empty() ? "" : ",") + k;
        for (const auto& k : b.summary.kinds)
            if (kept.count(k.code)) numbers += " " + std::to_string(k.id);
        const std::string cmd = "/usr/bin/python3 " KELVARNOST_ORACLE " " + before.Path() + " " +
                                b.dir.Path() + " " + b.summary.cutoff + " '" + kinds + "'" +
                                numbers;
        FILE* pipe = popen((cmd + " 2>&1").c_str(), "r");
        ASSERT_NE(pipe, nullptr);
        std::string out;
        char buf[256];
        while (std::fgets(buf, sizeof buf, pipe)) out += buf;
        EXPECT_EQ(pclose(pipe), 0) << out;
        EXPECT_NE(out.find("records checked"), std::string::npos) << out;
    }
}
