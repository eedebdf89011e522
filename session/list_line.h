#pragma once
// The lines of the two check lists: tab-separated columns that the analysis writes and the
// cleaning and kelvarnost-cli read back. A document line is the header table's name padded to 8,
// its kind as the journal holds it, then the kind's number and the title (only the title when
// every table is shown); a system line is the name padded to 10, "dbf" and the title.
#include <cstdint>
#include <initializer_list>
#include <string>

enum class ListColumn : int16_t {
    Name = 1,  // the table's name
    Kind = 2,  // a document line's kind, empty when none was found; "dbf" on a system line
};

// The column's text; without keepSpaces, the spaces at both ends go.
std::string ListField(const std::string& line, ListColumn column, bool keepSpaces = false);
std::string ListLine(std::initializer_list<std::string> columns);
