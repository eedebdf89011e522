/*
 * Builds the SQL texts of a cleaning run and sends nothing itself. Head picks the verb,
 * JoinedWithJournal or OwnTable adds FROM and opens WHERE, and the statement builders append
 * conditions that end in the date limit. The clause K is pasted as it stands, so it must be empty
 * or strung together from KeptTerm.
 */
#include "cleaning/statements.h"

#include "dictionary/system_tables.h"
#include "util/sql_names.h"

namespace cleaning {

namespace {

const std::string& Name(const std::string& table) {
    return CheckedTableName(table);
}

// What the statement does to X; the FROM and WHERE after it are the same for both verbs.
std::string Head(const std::string& X, Verb v) {
    // Only X follows the verb, so a DELETE joined with the journal removes rows of X and just
    // reads the journal.
    return v == Verb::Delete ? "DELETE `" + X + "`.* " : "SELECT COUNT(*) ";
}

// "... FROM `1SJOURN.DBF` `1SJOURN`, `X.dbf` `X` WHERE `1SJOURN`.IDDOC " joined with X.
std::string JoinedWithJournal(const std::string& X, Verb v) {
    return Head(X, v) + "FROM `1SJOURN.DBF` `1SJOURN`, `" + X + ".dbf` `" + X +
           "` WHERE `1SJOURN`.IDDOC ";
}

std::string OwnTable(const std::string& S, Verb v) {
    return Head(S, v) + "FROM `" + S + ".dbf` `" + S + "` WHERE ";
}

std::string DateEscape(const std::string& D) {
    return "{d '" + D + "'}";
}

}  // namespace

std::string HeaderStatement(const std::string& H, const std::string& D, Verb v) {
    return JoinedWithJournal(Name(H), v) + "=`" + H + "`.IDDOC AND ((`1SJOURN`.DATE<" +
           DateEscape(D) + "))";
}

std::string LinesStatement(const std::string& T, const std::string& D, Verb v) {
    return JoinedWithJournal(Name(T), v) + "= `" + T + "`.IDDOC AND ((`1SJOURN`.DATE<" +
           DateEscape(D) + "))";
}

std::string LinesTableOf(const std::string& H) {
    // substr raises out_of_range for a start past the end, so a name of one character starts at
    // its own size and gives plain DT.
    return "DT" + H.substr(H.size() < 2 ? H.size() : 2);
}

std::string KeptTerm(const std::string& kind) {
    // The closing AND lets terms follow one another and obliges the caller to put a condition
    // after the last; with no kinds the clause is empty and the date test stands alone.
    return " `1sjourn`.IDDOCDEF<>'" + QuoteDoubled(kind) + "' AND ";
}

std::string TotalsStatement(const std::string& G, const std::string& D, Verb v) {
    return OwnTable(Name(G), v) + "`" + G + "`.PERIOD<" + DateEscape(D);
}

std::string MovementsStatement(const std::string& A, const std::string& K, const std::string& D,
                               Verb v) {
    return JoinedWithJournal(Name(A), v) + "=`" + A + "`.IDDOC AND " + K + "((`1SJOURN`.DATE<" +
           DateEscape(D) + "))";
}

std::string JournalStatement(const std::string& K, const std::string& D, Verb v) {
    const std::string J = kJournalTable;
    return OwnTable(J, v) + K + " `" + J + "`.DATE<" + DateEscape(D);
}

std::string JournalKindSql(const std::string& K, const std::string& D) {
    const std::string J = kJournalTable;
    // There is no ORDER BY, so which of the matching rows comes back is up to the driver.
    return "SELECT TOP 1 `" + J + "`.IDDOCDEF FROM `" + J + ".dbf` `" + J + "` WHERE " + K + " `" +
           J + "`.DATE<" + DateEscape(D);
}

std::optional<std::string> SystemTableStatement(const std::string& S, const std::string& D,
                                                Verb v) {
    const SystemTable* table = FindSystemTable(S);
    // A name outside the list stops here, which is why S goes into the text below without passing
    // through Name.
    if (table == nullptr) return std::nullopt;
    // The base's own periodic attributes (OBJID "     0   ") survive every purge.
    const std::string kept = S == "1sconst" ? "objid <> '     0   ' AND " : "";
    return OwnTable(S, v) + kept + "`" + S + "`." + std::string(table->dateField) + "<" +
           DateEscape(D);
}

}  // namespace cleaning
