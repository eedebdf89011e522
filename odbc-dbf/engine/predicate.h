#pragma once
// Conditions bound to the fields of the statement's tables, evaluated on raw records with SQL's
// three-valued logic: a blank date or number is NULL and makes every comparison with it unknown.
#include <cstdint>
#include <cstring>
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
    std::vector<std::unique_ptr<BoundExpr>> children;  // And, Or: two or more; Not: one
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

// The filter terms of one table compiled for its raw records: a date or text column compared
// with a literal tests the stored bytes in place (a date is 8 digits that order as text); any
// other term is evaluated as bound. Passes() is true when every term is true.
class RecordFilter {
  public:
    RecordFilter(const std::vector<const BoundExpr*>& terms, int table);
    bool Passes(const char* record) const {
        for (const Test& t : tests_)
            if (!Holds(t, record)) return false;
        return true;
    }
    bool Empty() const { return tests_.empty(); }

  private:
    // NoneOf: `column <> 'x'` terms on one narrow text column, as one test of a sorted set (the
    // journal's purge keeps every kind of a working base this way, a hundred terms or more).
    enum class TestKind : uint8_t { Date, Text, NoneOf, General };
    struct Test {
        TestKind kind = TestKind::General;
        sql::CompareOp op = sql::CompareOp::Eq;
        uint32_t offset = 0;
        uint32_t width = 0;
        uint64_t date = 0;  // Date: the literal's 8 digits as a big-endian number
        std::string text;   // Text: the literal padded with spaces to the column's width
        int tail = 0;       // Text: the order when the stored width is equal to the literal's
        std::vector<uint64_t> none;  // NoneOf: the literals' bytes, each as one word, sorted
        const BoundExpr* expr;       // General
    };
    bool Holds(const Test& t, const char* record) const;

    std::vector<Test> tests_;
    int table_;
};

// Orders two texts as if the shorter were padded with spaces, byte by byte (unsigned).
int ComparePadded(std::string_view a, std::string_view b);

}  // namespace dbf::engine
