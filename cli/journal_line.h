#pragma once
// Reading back a line of the cleaning journal: mark, TAB, message. A statement's message is the
// table name, TAB, " (count)", TAB and the error text, empty when the statement succeeded.
#include <string_view>

// True for a statement line with an error text, and for a marked line that is no statement line
// (the run's own refusal to send anything).
bool JournalLineFailed(std::string_view line);
