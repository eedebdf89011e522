#pragma once
// The columns of a statement's result: of its open cursor, or of a prepared SELECT before it runs.
#include <sql.h>

#include <vector>

#include "odbc/handles.h"
#include "odbc/result_set.h"

namespace dbfodbc {

// nullptr when the statement has no result (nothing run, or a DELETE).
const std::vector<ResultColumn>* StatementColumns(Statement& s);

// Column number (1-based) of the result; raises 07005 without a result, 07009 out of range.
const ResultColumn& StatementColumn(Statement& s, SQLUSMALLINT number);

}  // namespace dbfodbc
