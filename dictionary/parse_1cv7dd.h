#pragma once
// The data dictionary reader: the tables of the base and their fields, without the platform's
// system tables (T=1S) and the reference tables (T=SC).
#include <string>
#include <vector>

#include "dictionary/dd_table.h"

// The tables of the file, 1-based in meaning: the result's [0] is Tables(1), and a missing file
// gives that one empty table. A file that cannot be read raises TextFileError.
std::vector<DDTable> Parse_1Cv7DD(const std::string& DDFileName);
