/*
 * Counts the journal rows before the date whose kind is not in the known list, then names the
 * first few of those kinds. It asks for one unspared row at a time and adds its kind to the spared
 * clause, so each query turns up a new kind.
 */
#include "cleaning/unknown_kinds.h"

#include "cleaning/preview.h"
#include "cleaning/statements.h"
#include "connection/connection.h"
#include "util/servise.h"

namespace cleaning {

namespace {

// Enough to tell a wrong dictionary from a cut one; each costs a read of the journal.
constexpr size_t kKindsShown = 5;

}  // namespace

UnknownKinds FindUnknownKinds(Connection& conn, const std::vector<std::string>& known,
                              const std::string& date) {
    std::string spared;
    for (const std::string& kind : known) spared += KeptTerm(kind);
    UnknownKinds unknown;
    unknown.rows = CountRows(conn, JournalStatement(spared, date, Verb::Count));
    // The count does not change inside the loop: zero rows skip it, and otherwise one of the two
    // breaks ends it.
    while (unknown.rows > 0) {
        Recordset rs;
        rs.Source = JournalKindSql(spared, date);
        rs.ActiveConnection = &conn;
        rs.Open();
        const bool found = !rs.EOF_();
        const std::string kind = found ? rs.FieldValue(0) : "";
        rs.Close();
        if (!found) break;
        // Tested only after another kind was found: with exactly five kinds the sixth query comes
        // back empty and more stays false.
        if (unknown.kinds.size() == kKindsShown) {
            unknown.more = true;
            break;
        }
        unknown.kinds.push_back(TrimSpaces(kind));
        // The untrimmed kind goes into the clause, as the field holds it; the trimmed one is for
        // display.
        spared += KeptTerm(kind);
    }
    return unknown;
}

std::string Describe(const UnknownKinds& unknown) {
    std::string text = std::to_string(unknown.rows) + " записей видов ";
    for (size_t i = 0; i < unknown.kinds.size(); ++i)
        text += (i == 0 ? "" : ", ") + unknown.kinds[i];
    if (unknown.more) text += " и других";
    return text;
}

}  // namespace cleaning
