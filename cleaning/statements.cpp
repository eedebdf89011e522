#include "cleaning/statements.h"

#include "dictionary/system_tables.h"
#include "util/sql_names.h"

namespace cleaning {

namespace {

const std::string& Name(const std::string& table) {
    return CheckedTableName(table);
}

// "... FROM `1SJOURN.DBF` `1SJOURN`, `X.dbf` `X` WHERE `1SJOURN`.IDDOC " joined with X.
std::string JoinedWithJournal(const std::string& X) {
    return "DELETE `" + X + "`.* FROM `1SJOURN.DBF` `1SJOURN`, `" + X + ".dbf` `" + X +
           "` WHERE `1SJOURN`.IDDOC ";
}

std::string OwnTable(const std::string& S) {
    return "DELETE `" + S + "`.* FROM `" + S + ".dbf` `" + S + "` WHERE ";
}

std::string DateEscape(const std::string& D) {
    return "{d '" + D + "'}";
}

}  // namespace

std::string HeaderStatement(const std::string& H, const std::string& D) {
    return JoinedWithJournal(Name(H)) + "=`" + H + "`.IDDOC AND ((`1SJOURN`.DATE<" + DateEscape(D) +
           "))";
}

std::string LinesStatement(const std::string& T, const std::string& D) {
    return JoinedWithJournal(Name(T)) + "= `" + T + "`.IDDOC AND ((`1SJOURN`.DATE<" +
           DateEscape(D) + "))";
}

std::string LinesTableOf(const std::string& H) {
    return "DT" + H.substr(H.size() < 2 ? H.size() : 2);
}

std::string KeptTerm(const std::string& kind) {
    return " `1sjourn`.IDDOCDEF<>'" + QuoteDoubled(kind) + "' AND ";
}

std::string TotalsStatement(const std::string& G, const std::string& D) {
    return OwnTable(Name(G)) + "`" + G + "`.PERIOD<" + DateEscape(D);
}

std::string MovementsStatement(const std::string& A, const std::string& K, const std::string& D) {
    return JoinedWithJournal(Name(A)) + "=`" + A + "`.IDDOC AND " + K + "((`1SJOURN`.DATE<" +
           DateEscape(D) + "))";
}

std::string JournalStatement(const std::string& K, const std::string& D) {
    const std::string J = kJournalTable;
    return OwnTable(J) + K + " `" + J + "`.DATE<" + DateEscape(D);
}

std::optional<std::string> SystemTableStatement(const std::string& S, const std::string& D) {
    const SystemTable* table = FindSystemTable(S);
    if (table == nullptr) return std::nullopt;
    // The base's own periodic attributes (OBJID "     0   ") survive every purge.
    const std::string kept = S == "1sconst" ? "objid <> '     0   ' AND " : "";
    return OwnTable(S) + kept + "`" + S + "`." + std::string(table->dateField) + "<" +
           DateEscape(D);
}

}  // namespace cleaning
