#pragma once
// The parsed form of one statement of the dialect. Positions are 1-based byte offsets into the
// statement text, kept for error messages.
#include <cstddef>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace dbf::sql {

struct ColumnRef {
    std::string qualifier;  // alias or table name; empty when the column stands alone
    std::string column;
    size_t pos = 0;
};

struct Literal {
    enum class Kind { String, Number, Date };
    Kind kind = Kind::String;
    std::string text;   // String: the value, quotes undone
    double number = 0;  // Number
    int32_t date = 0;   // Date: year * 10000 + month * 100 + day
};

struct Operand {
    bool isColumn = false;
    ColumnRef column;
    Literal literal;
    size_t pos = 0;
};

enum class CompareOp { Eq, Ne, Lt, Le, Gt, Ge };

struct Expr {
    enum class Kind { And, Or, Not, Compare };
    Kind kind = Kind::Compare;
    std::vector<std::unique_ptr<Expr>> children;  // And, Or: two; Not: one
    CompareOp op = CompareOp::Eq;
    Operand left, right;
    size_t pos = 0;
};

struct TableRef {
    std::string catalog;  // the folder, when the name was written folder.table
    std::string name;     // as written, possibly with ".dbf"
    std::string alias;    // empty when none was written
    size_t pos = 0;
};

struct SelectItem {
    enum class Kind { Star, QualifiedStar, Column, CountStar };
    Kind kind = Kind::Star;
    ColumnRef column;  // QualifiedStar: qualifier only
    size_t pos = 0;
};

struct Statement {
    enum class Kind { Select, Delete };
    Kind kind = Kind::Select;
    std::optional<int64_t> top;
    std::vector<SelectItem> items;
    std::string deleteTarget;  // DELETE alias.* FROM ...: the alias; empty for DELETE FROM t
    size_t deleteTargetPos = 0;
    std::vector<TableRef> from;
    std::unique_ptr<Expr> where;  // null when there is no WHERE
};

}  // namespace dbf::sql
