#include "engine/predicate.h"

#include <cstring>

#include "dbf/value.h"

namespace dbf::engine {

namespace {

Tri FromBool(bool b) {
    return b ? Tri::True : Tri::False;
}

template <class T>
Tri Order(sql::CompareOp op, const T& a, const T& b) {
    switch (op) {
        case sql::CompareOp::Eq:
            return FromBool(a == b);
        case sql::CompareOp::Ne:
            return FromBool(!(a == b));
        case sql::CompareOp::Lt:
            return FromBool(a < b);
        case sql::CompareOp::Le:
            return FromBool(!(b < a));
        case sql::CompareOp::Gt:
            return FromBool(b < a);
        case sql::CompareOp::Ge:
            return FromBool(!(a < b));
    }
    return Tri::Unknown;
}

Tri CompareResult(sql::CompareOp op, int c) {
    return Order(op, c, 0);
}

bool OperandValue(const BoundOperand& op, const char* const* records, FieldValue& out) {
    if (op.isColumn) return ReadValue(op.column, records[op.column.table], out);
    out.text = op.text;
    out.number = op.number;
    out.date = op.date;
    return true;
}

}  // namespace

ValueClass ClassOf(char fieldType) {
    switch (fieldType) {
        case 'N':
        case 'F':
            return ValueClass::Number;
        case 'D':
            return ValueClass::Date;
        default:
            return ValueClass::Text;
    }
}

bool ReadValue(const BoundColumn& column, const char* record, FieldValue& out) {
    const std::string_view raw(record + column.offset, static_cast<size_t>(column.width));
    switch (column.type) {
        case 'N':
        case 'F': {
            const auto v = DecodeNumber(raw);
            if (!v) return false;
            out.number = *v;
            return true;
        }
        case 'D': {
            const auto v = DecodeDate(raw);
            if (!v) return false;
            out.date = *v;
            return true;
        }
        case 'L': {
            const char c = raw.empty() ? ' ' : raw[0];
            if (c == 'T' || c == 't' || c == 'Y' || c == 'y')
                out.text = "T";
            else if (c == 'F' || c == 'f' || c == 'N' || c == 'n')
                out.text = "F";
            else
                return false;
            return true;
        }
        default:
            out.text = TrimRight(raw);
            return true;
    }
}

int ComparePadded(std::string_view a, std::string_view b) {
    const size_t n = a.size() < b.size() ? a.size() : b.size();
    if (n > 0) {
        const int c = std::memcmp(a.data(), b.data(), n);
        if (c != 0) return c;
    }
    const std::string_view& longer = a.size() > b.size() ? a : b;
    const int sign = a.size() > b.size() ? 1 : -1;
    for (size_t i = n; i < longer.size(); ++i) {
        const auto ch = static_cast<unsigned char>(longer[i]);
        if (ch != ' ') return ch > ' ' ? sign : -sign;
    }
    return 0;
}

Tri Evaluate(const BoundExpr& expr, const char* const* records) {
    switch (expr.kind) {
        case BoundExpr::Kind::Const:
            return expr.constant;
        case BoundExpr::Kind::And: {
            const Tri a = Evaluate(*expr.children[0], records);
            if (a == Tri::False) return Tri::False;
            const Tri b = Evaluate(*expr.children[1], records);
            if (b == Tri::False) return Tri::False;
            return (a == Tri::True && b == Tri::True) ? Tri::True : Tri::Unknown;
        }
        case BoundExpr::Kind::Or: {
            const Tri a = Evaluate(*expr.children[0], records);
            if (a == Tri::True) return Tri::True;
            const Tri b = Evaluate(*expr.children[1], records);
            if (b == Tri::True) return Tri::True;
            return (a == Tri::False && b == Tri::False) ? Tri::False : Tri::Unknown;
        }
        case BoundExpr::Kind::Not: {
            const Tri a = Evaluate(*expr.children[0], records);
            return a == Tri::Unknown ? Tri::Unknown : FromBool(a == Tri::False);
        }
        case BoundExpr::Kind::Compare: {
            FieldValue l, r;
            if (!OperandValue(expr.left, records, l) || !OperandValue(expr.right, records, r))
                return Tri::Unknown;
            switch (expr.left.cls) {
                case ValueClass::Text:
                    return CompareResult(expr.op, ComparePadded(l.text, r.text));
                case ValueClass::Number:
                    return Order(expr.op, l.number, r.number);
                case ValueClass::Date:
                    return Order(expr.op, l.date, r.date);
            }
        }
    }
    return Tri::Unknown;
}

}  // namespace dbf::engine
