/*
 * Holds the steps the end-to-end purges share: the choices to run, the settings file, the ticking
 * of list lines, and the checks of a run's journal and of the deleted marks in the base's files. A
 * test writes the settings, runs a purge for a choice, then compares the files with the record
 * numbers testbase works out for that same choice.
 */
#include "tests/e2e-cleaning/purge_check.h"

#include <gtest/gtest.h>

#include "platform/textfile.h"
#include "tests/support/deleted_marks.h"

namespace e2e {

const std::vector<Scenario>& Scenarios() {
    // Each choice lists the kept document tables, the registers switch and the kept system tables.
    // Tests pick entries by index, so new ones belong at the end.
    static const std::vector<Scenario> scenarios = {
        {"NothingKeptWithRegisters", {{}, true, {}}},
        {"TwoKindsKept", {{"DH10", "DH11"}, true, {"1soper", "1scrdoc"}}},
        {"RegistersOffSystemTablesKept", {{}, false, {"1sentry", "1soper", "1sconst", "1scrdoc"}}},
        {"KindWithoutLinesKept", {{"DH12"}, false, {"1sconst"}}},
    };
    return scenarios;
}

void WriteSettings(const std::string& file, const std::string& dsn, const std::string& date) {
    WriteTextLinesAtomic(file, {"[Параметры]", "DSN=" + dsn, "Дата=" + date});
}

namespace {

std::string FirstField(const std::string& line) {
    std::string f = line.substr(0, line.find('\t'));
    const size_t b = f.find_first_not_of(' ');
    // A blank field has no first character, and substr would throw on npos. For "  DH10  " b is 2
    // and the last character is at 5, giving length 4.
    if (b == std::string::npos) return "";
    return f.substr(b, f.find_last_not_of(' ') - b + 1);
}

}  // namespace

void Tick(std::vector<PlainControls::Line>& lines, const std::vector<std::string>& names) {
    for (const auto& name : names) {
        bool found = false;
        // No break, so each matching line is ticked; other lines keep their state. A name without
        // a line fails the test, since its table would not be kept.
        for (auto& l : lines)
            if (FirstField(l.text) == name) l.selected = found = true;
        EXPECT_TRUE(found) << "no line for " << name;
    }
}

std::vector<std::string> Names(const std::set<std::string>& names) {
    return {names.begin(), names.end()};
}

void ExpectPurged(const std::string& baseDir, const testbase::Choice& choice) {
    for (const auto& [file, records] : testbase::ExpectedDeleted(choice))
        EXPECT_EQ(DeletedRecordNumbers(baseDir + "/" + file), records) << file;
}

void ExpectUntouched(const std::string& baseDir) {
    for (const auto& file : testbase::Files())
        EXPECT_TRUE(DeletedRecordNumbers(baseDir + "/" + file).empty()) << file;
}

void ExpectCleanJournal(const std::vector<std::string>& journal) {
    // Leaves this function on an empty journal, where back() below would be undefined.
    ASSERT_FALSE(journal.empty());
    for (const auto& line : journal) {
        EXPECT_EQ(line.find("DT12"), std::string::npos) << line;
        // mark TAB name TAB " (n)" TAB error
        size_t tabs = 0, at = 0;
        while ((at = line.find('\t', at)) != std::string::npos) ++tabs, ++at;
        // Three tabs mark a statement line, and an empty error text leaves the tab last: "\tRA20\t
        // (5)\t" passes. The completion line has too few tabs to be tested here.
        if (tabs >= 3) {
            EXPECT_EQ(line.back(), '\t') << "a statement failed: " << line;
        }
    }
    EXPECT_TRUE(journal.back().starts_with("\tОчистка закончена! Времени затрачено: "))
        << journal.back();
}

}  // namespace e2e
