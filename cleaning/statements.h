#pragma once
// The DELETE statements of the cleaning run, in the dialect of the DBF driver: backquoted names,
// a table named by its file followed by an alias, a DELETE over two tables joined in WHERE, and
// dates as ODBC escapes. For ordinary names and dates each text is the plain concatenation of
// its pieces, byte for byte, spaces included: the driver has been seen to accept these forms.
//
// A table name that is not a plain identifier raises SqlNameError (util/sql_names.h) with a
// description for the user, so that such a name never reaches the driver. The date goes in as
// given: the run checks it before the first statement.
#include <optional>
#include <string>

namespace cleaning {

// Every builder makes the DELETE of the run, or its preview: a SELECT COUNT(*) with the same FROM
// and WHERE, which counts the rows that DELETE would mark.
enum class Verb { Delete, Count };

// The header table H of a document kind, joined with the journal ("IDDOC =`", no space).
std::string HeaderStatement(const std::string& H, const std::string& D, Verb v = Verb::Delete);
// Its lines table T ("IDDOC = `", one space).
std::string LinesStatement(const std::string& T, const std::string& D, Verb v = Verb::Delete);
// "DT" + H from its third character on: DH12 gives DT12, DH gives DT.
std::string LinesTableOf(const std::string& H);

// One term of the clause of kept kinds: the kind exactly as the list holds it, quotes doubled.
std::string KeptTerm(const std::string& kind);

// Register totals G by their PERIOD; register movements A through the journal, K the kept clause.
std::string TotalsStatement(const std::string& G, const std::string& D, Verb v = Verb::Delete);
std::string MovementsStatement(const std::string& A, const std::string& K, const std::string& D,
                               Verb v = Verb::Delete);

// The journal 1sjourn itself, sparing the kept kinds (K).
inline constexpr char kJournalTable[] = "1sjourn";
std::string JournalStatement(const std::string& K, const std::string& D, Verb v = Verb::Delete);
// The kind of one journal row before the date that the clause K does not spare: a kind the
// dictionary did not lead the analysis to.
std::string JournalKindSql(const std::string& K, const std::string& D);

// The statement of one of the system tables (dictionary/system_tables.h, exact names), or nothing
// for any other name.
std::optional<std::string> SystemTableStatement(const std::string& S, const std::string& D,
                                                Verb v = Verb::Delete);

}  // namespace cleaning
