#pragma once
// The dialect's grammar:
//   SELECT [TOP n] item {, item} FROM table [alias] [, table [alias]] [WHERE condition]
//     item: * | alias.* | column | alias.column | COUNT(*)
//   DELETE alias.* FROM table [alias] [, table [alias]] WHERE condition
//   DELETE FROM table [alias] [WHERE condition]
//   condition: OR of AND of [NOT] (comparison | (condition)), comparison: operand op operand,
//   op: = <> < <= > >=, operand: [alias.]column | 'text' | number | {d 'YYYY-MM-DD'}
// Keywords and names are case-insensitive; a table is a name, or a name with ".dbf", optionally
// after its folder: folder.table.
#include <string_view>

#include "sql/ast.h"

namespace dbf::sql {

// Raises Error("42000") with the position for anything outside the dialect and Error("22007")
// for a date escape that is not a real date.
Statement Parse(std::string_view sql);

}  // namespace dbf::sql
