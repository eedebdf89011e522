#pragma once
// Conditions bound to the fields of the statement's tables, evaluated on raw records with SQL's
// three-valued logic: a blank date or number is NULL and makes every comparison with it unknown.
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "dbf/table.h"
#include "sql/ast.h"

namespace dbf::engine {

enum class Tri : uint8_t { False, True, Unknown };

// How values of a field or literal compare. L fields compare as the texts "T" and "F".
enum class ValueClass { Text, Number, Date };

struct BoundColumn {
    int table = 0;  // index into the statement's FROM list
    uint32_t offset = 0;
    int width = 0;
    char type = 'C';
    ValueClass cls = ValueClass::Text;
    std::string name;  // for messages
};

struct BoundOperand {
    bool isColumn = false;
    BoundColumn column;
    ValueClass cls = ValueClass::Text;
    std::string text;  // literal text, trailing spaces removed
    double number = 0;
    int32_t date = 0;
};

struct BoundExpr {
    enum class Kind { And, Or, Not, Compare, Const };
    Kind kind = Kind::Compare;
    std::vector<std::unique_ptr<BoundExpr>> children;
    sql::CompareOp op = sql::CompareOp::Eq;
    BoundOperand left, right;
    Tri constant = Tri::True;  // Const
    unsigned tables = 0;       // bit i: refers to table i
};

ValueClass ClassOf(char fieldType);

// records[i] is the current record of table i (only tables in expr.tables are read).
Tri Evaluate(const BoundExpr& expr, const char* const* records);

// A value of a field for hashing and comparison: false when NULL.
struct FieldValue {
    std::string_view text;  // Text class, trailing spaces removed
    double number = 0;
    int32_t date = 0;
};
bool ReadValue(const BoundColumn& column, const char* record, FieldValue& out);

// Orders two texts as if the shorter were padded with spaces, byte by byte (unsigned).
int ComparePadded(std::string_view a, std::string_view b);

}  // namespace dbf::engine
