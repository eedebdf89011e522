#pragma once
// What every end-to-end purge shares: the scenarios, the settings file of a run, the ticks, and
// the check of the files read back against the records the rules select.
#include <ostream>
#include <string>
#include <vector>

#include "session/plain_controls.h"
#include "tests/cleaning/sample_base.h"

namespace e2e {

struct Scenario {
    const char* name;
    testbase::Choice choice;
};
inline void PrintTo(const Scenario& s, std::ostream* os) {
    *os << s.name;
}

// No kind kept with the registers, two kinds kept, registers off with every system table kept,
// one kind (the one without a lines table) kept with one system table.
const std::vector<Scenario>& Scenarios();

// The settings file of a run on dsn with the base's cut-off (or the given date).
void WriteSettings(const std::string& file, const std::string& dsn,
                   const std::string& date = testbase::kCutoff);

// Ticks every line whose first field, trimmed, is one of the names.
void Tick(std::vector<PlainControls::Line>& lines, const std::vector<std::string>& names);
std::vector<std::string> Names(const std::set<std::string>& names);

// Every file of the base holds exactly the deleted marks the choice selects.
void ExpectPurged(const std::string& baseDir, const testbase::Choice& choice);
void ExpectUntouched(const std::string& baseDir);

// The journal of a run: every statement line without an error text, none for a lines table that
// does not exist (DT12), and the completion line last.
void ExpectCleanJournal(const std::vector<std::string>& journal);

}  // namespace e2e
