#pragma once
// A synthetic 1C:Enterprise 7.7 base in DBF files, for tests, the demo and the benchmarks.
//
// GenerateDemoBase(dir, seed, scale) writes into `dir` (created if missing) D = 100 * scale
// documents. Document i (0-based) has the id base36(i + 1) right-aligned in six characters and
// three spaces, and the kind kinds[i % K] of the summary (K = 10 unless the shape asks for more,
// so every kind has D / K documents). Its date is
// blank when i % 40 == 11, exactly the cut-off 2005-01-01 when i % 25 == 3 (and not blank), and
// otherwise a day of 2003-01-01 .. 2006-12-31 drawn from the seed. Its journal row is already
// marked deleted when i % 53 == 17 (or i == 12) unless it is its kind's first live header, its
// header row when i % 61 == 5 (or 20 <= i < 30).
//
// Tables (upper-case NAME.DBF, dBASE III, language driver 0xC9):
//   1SJOURN  one row per document
//   DHn      one header per document of the kind; DTn 1..6 lines per document (seeded), except
//            the kind DH311, which has no lines table
//   RG405, RG1520  totals: PERIOD (first day of each month of 2003..2006) x (10 + scale / 10) items
//   RA405, RA1520  movements: 0..2 rows per document and register (seeded)
//   1SENTRY  one row per document with i % 10 < 3, DATE = the document's date
//   1SOPER   one row per document with i % 4 == 0, DATE = the document's date
//   1SCONST  40 + scale rows; row j has OBJID "     0   " when j % 4 == 0, a blank DATE when
//            j % 17 == 5, the cut-off date when j % 13 == 2
//   1SCRDOC  one row per document with i % 5 == 0, CHILDDATE = the document's date
//   SC84, SC150 reference tables, and the shape's catalog tables SC3000.. (5..24 rows each)
//   1Cv7.DD  the dictionary (Windows-1251, CR LF): T= and F= lines of 1SJOURN, DH, SC, RG, RA
// A few rows of every other table are already deleted too. The same seed and scale give the same
// bytes. The returned summary holds the exact counts, so tests need not repeat these rules.
#include <cstdint>
#include <map>
#include <string>
#include <vector>

namespace demo {

inline constexpr const char* kDemoCutoff = "2005-01-01";  // the default cut-off of the demo

struct DemoKind {
    int id;              // the kind's number: tables DH<id>, DT<id>
    std::string code;    // IDDOCDEF as stored: base 36, right-aligned in four ("  3S")
    std::string header;  // "DH136"
    std::string lines;   // "DT136", or empty for the kind without lines
};

struct DemoBaseSummary {
    std::string cutoff = kDemoCutoff;
    std::vector<DemoKind> kinds;
    std::vector<std::string> totals;         // RG tables
    std::vector<std::string> movements;      // RA tables
    std::map<std::string, int64_t> records;  // per table: records in the file, deleted included
    std::map<std::string, int64_t> deleted;  // per table: records already marked deleted
    // Per table: the records the cleaning's statement for that table marks with the default
    // cut-off and no kept kinds (DH, DT, RA: active rows of active journal rows dated before the
    // cut-off; RG: PERIOD before it; 1SJOURN, 1SENTRY, 1SOPER, 1SCRDOC: dated before it;
    // 1SCONST: dated before it with OBJID other than "     0   ").
    std::map<std::string, int64_t> old;
    // The same for 1SJOURN and the RA tables, split by the document's kind code.
    std::map<std::string, std::map<std::string, int64_t>> oldByKind;
};

// What a working base has beside the default ten kinds: the same documents spread over more
// kinds (kinds past the tenth numbered 5000 + k, all with lines), many small catalog tables, and
// an index file NAME.CDX beside every table (opaque bytes: the driver neither reads nor updates
// indexes, the backup copies them).
struct DemoShape {
    int kinds = 10;
    int catalogs = 0;
    bool indexes = false;
    // The shape of the working bases the benchmarks measure.
    static DemoShape Working() { return {150, 2000, true}; }
};

// Raises std::runtime_error when a file cannot be written.
DemoBaseSummary GenerateDemoBase(const std::string& dir, uint32_t seed = 1, int scale = 1,
                                 const DemoShape& shape = {});

}  // namespace demo
