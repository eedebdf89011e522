#pragma once
// What stands between the raw records and the driver's UTF-8: text literals compared with a
// character field are written once per statement in that table's code page (so comparisons stay
// byte compares over raw records), and result cells are decoded after the run: text from the
// code page, memos from the memo file, binary numbers and timestamps to their text.
#include "dbf/codepage.h"
#include "engine/database.h"
#include "engine/planner.h"

namespace dbf::engine {

void EncodeLiterals(Plan& plan, CodePages& codePages);

void DecodeCells(const Plan& plan, ResultSet& result, CodePages& codePages);

// One field's stored bytes (as MakeCell leaves them) in the form the driver shows.
void DecodeBinary(const Field& field, Cell& cell);

}  // namespace dbf::engine
