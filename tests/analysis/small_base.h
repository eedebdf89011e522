#pragma once
// Small hand-made bases for the analysis tests: a journal, header tables and the dictionary,
// each written exactly as a test needs it.
#include <string>
#include <utility>
#include <vector>

namespace testbase {

// A journal row: the document id (nine characters as a rule) and its kind as stored ("  3S").
struct JournalRow {
    std::string iddoc;
    std::string kind;
};

// 1SJOURN.DBF with the fields of a real journal, one row per entry.
void WriteJournal(const std::string& dir, const std::vector<JournalRow>& rows);
// A header table NAME.DBF: IDDOC C(idWidth) and one attribute field, one row per id.
void WriteHeader(const std::string& dir, const std::string& name,
                 const std::vector<std::string>& ids, int idWidth = 9);
// 1Cv7.DD from UTF-8 lines, written in Windows-1251 with CR LF.
void WriteDictionary(const std::string& dir, const std::vector<std::string>& lines);

// A settings file naming the data source and the date.
void WriteSettings(const std::string& path, const std::string& dsn, const std::string& date);

// The entry lines of the work report: the header of the process's first write left out, and
// the 10 spaces in front of every line removed (a line without them is kept whole).
std::vector<std::string> ReportEntries(const std::string& path);

}  // namespace testbase
