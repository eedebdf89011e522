#include "engine/table_text.h"

#include <charconv>
#include <cstring>
#include <memory>
#include <vector>

#include "dbf/memo.h"

namespace dbf::engine {

namespace {

uint64_t LoadLe(const char* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i)
        v |= static_cast<uint64_t>(static_cast<unsigned char>(p[i])) << (8 * i);
    return v;
}
uint64_t LoadBe(const char* p, size_t n) {
    uint64_t v = 0;
    for (size_t i = 0; i < n; ++i) v = v << 8 | static_cast<unsigned char>(p[i]);
    return v;
}

bool AllOf(const std::string& s, char c) {
    return s.find_first_not_of(c) == std::string::npos;
}

std::string TwoDigits(unsigned v) {
    return std::string{static_cast<char>('0' + v / 10 % 10), static_cast<char>('0' + v % 10)};
}

std::string DoubleText(double v) {
    if (v == 0) v = 0;  // no "-0"
    char buf[32];
    const auto [end, ec] = std::to_chars(buf, buf + sizeof buf, v);
    return ec == std::errc() ? std::string(buf, end) : std::string("0");
}

// A Julian day number and milliseconds since midnight as "YYYY-MM-DD HH:MM:SS".
std::string TimestampText(int64_t julian, int64_t ms) {
    const int64_t a = julian + 32044, b = (4 * a + 3) / 146097, c = a - 146097 * b / 4;
    const int64_t d = (4 * c + 3) / 1461, e = c - 1461 * d / 4, m = (5 * e + 2) / 153;
    const int64_t day = e - (153 * m + 2) / 5 + 1, month = m + 3 - 12 * (m / 10);
    const int64_t year = 100 * b + d - 4800 + m / 10;
    const int64_t seconds = ms / 1000;
    std::string y = std::to_string(year);
    while (y.size() < 4) y.insert(0, "0");
    return y + "-" + TwoDigits(static_cast<unsigned>(month)) + "-" +
           TwoDigits(static_cast<unsigned>(day)) + " " +
           TwoDigits(static_cast<unsigned>(seconds / 3600 % 24)) + ":" +
           TwoDigits(static_cast<unsigned>(seconds / 60 % 60)) + ":" +
           TwoDigits(static_cast<unsigned>(seconds % 60));
}

// dBASE 7 stores numbers big-endian with the sign bit flipped, so that bytes sort like values.
double Level7Double(uint64_t bits) {
    bits = (bits & (uint64_t{1} << 63)) ? bits ^ (uint64_t{1} << 63) : ~bits;
    double v;
    std::memcpy(&v, &bits, sizeof v);
    return v;
}

void SetNull(Cell& cell) {
    cell.null = true;
    cell.text.clear();
}

}  // namespace

void DecodeBinary(const Field& field, Cell& cell) {
    const std::string raw = std::move(cell.text);
    cell.text.clear();
    if (raw.size() != static_cast<size_t>(field.width)) return SetNull(cell);
    const char* p = raw.data();
    switch (field.kind) {
        case FieldKind::Integer: {
            if (field.bigEndian) {
                if (AllOf(raw, '\0')) return SetNull(cell);
                cell.text = std::to_string(static_cast<int32_t>(LoadBe(p, 4) ^ 0x80000000u));
            } else {
                cell.text = std::to_string(static_cast<int32_t>(LoadLe(p, 4)));
            }
            return;
        }
        case FieldKind::Double: {
            if (field.bigEndian) {
                if (AllOf(raw, '\0')) return SetNull(cell);
                cell.text = DoubleText(Level7Double(LoadBe(p, 8)));
                return;
            }
            const uint64_t bits = LoadLe(p, 8);
            double v;
            std::memcpy(&v, &bits, sizeof v);
            cell.text = DoubleText(v);
            return;
        }
        case FieldKind::Currency: {
            const auto v = static_cast<int64_t>(LoadLe(p, 8));
            const uint64_t magnitude =
                v < 0 ? 0 - static_cast<uint64_t>(v) : static_cast<uint64_t>(v);
            std::string frac = std::to_string(magnitude % 10000);
            while (frac.size() < 4) frac.insert(0, "0");
            cell.text = (v < 0 ? "-" : "") + std::to_string(magnitude / 10000) + "." + frac;
            return;
        }
        case FieldKind::Timestamp: {
            const auto julian = static_cast<int64_t>(LoadLe(p, 4));
            const auto ms = static_cast<int64_t>(LoadLe(p + 4, 4));
            if (julian <= 0 || AllOf(raw, ' ')) return SetNull(cell);
            cell.text = TimestampText(julian, ms);
            return;
        }
        default:
            cell.text = raw;
            return;
    }
}

void EncodeLiterals(Plan& plan, CodePages& codePages) {
    if (!plan.where) return;
    std::vector<BoundExpr*> stack{plan.where.get()};
    while (!stack.empty()) {
        BoundExpr* e = stack.back();
        stack.pop_back();
        for (auto& child : e->children) stack.push_back(child.get());
        if (e->kind != BoundExpr::Kind::Compare || e->left.cls != ValueClass::Text) continue;
        BoundOperand* column = e->left.isColumn ? &e->left : &e->right;
        BoundOperand* literal = e->left.isColumn ? &e->right : &e->left;
        if (!column->isColumn || literal->isColumn || IsAscii(literal->text)) continue;
        const Table& table = *plan.tables[column->column.table].table;
        const std::optional<std::string> encoded =
            codePages.For(table.LanguageDriver()).Encode(literal->text);
        if (encoded) {
            literal->text = *encoded;
            continue;
        }
        // No stored value can equal a text its code page cannot write.
        if (e->op != sql::CompareOp::Eq && e->op != sql::CompareOp::Ne)
            throw Error("22018", "the text '" + literal->text +
                                     "' cannot be written in the code page " +
                                     codePages.For(table.LanguageDriver()).CodePage() +
                                     " of table " + table.Name());
        e->kind = BoundExpr::Kind::Const;
        e->constant = e->op == sql::CompareOp::Ne ? Tri::True : Tri::False;
    }
}

void DecodeCells(const Plan& plan, ResultSet& result, CodePages& codePages) {
    std::vector<std::unique_ptr<MemoFile>> memos(plan.tables.size());
    std::vector<bool> memoOpened(plan.tables.size(), false);
    for (size_t col = 0; col < plan.projection.size() && col < result.columns.size(); ++col) {
        const Projection& p = plan.projection[col];
        if (p.countStar) continue;
        const Table& table = *plan.tables[p.table].table;
        const Field& field = table.Fields()[p.field];
        if (!IsAscii(result.columns[col].name))
            result.columns[col].name = codePages.For(table.LanguageDriver()).Decode(field.name);
        switch (field.kind) {
            case FieldKind::Text:
            case FieldKind::Other: {
                const TextCodec& codec = codePages.For(table.LanguageDriver());
                for (auto& row : result.rows)
                    if (!IsAscii(row[col].text)) row[col].text = codec.Decode(row[col].text);
                break;
            }
            case FieldKind::Memo:
            case FieldKind::BinaryMemo: {
                if (!memoOpened[p.table]) {
                    memos[p.table] = MemoFile::Open(table.Path(), table.Name());
                    memoOpened[p.table] = true;
                }
                const TextCodec& codec = codePages.For(table.LanguageDriver());
                for (auto& row : result.rows) {
                    Cell& cell = row[col];
                    const std::optional<uint32_t> block = MemoFile::BlockOf(cell.text);
                    if (!block) {
                        SetNull(cell);
                        continue;
                    }
                    if (!memos[p.table])
                        throw Error("HY000",
                                    "table " + table.Name() +
                                        " has memo fields but no memo file (.FPT or .DBT)");
                    cell.text = memos[p.table]->Read(*block);
                    if (field.kind == FieldKind::Memo) cell.text = codec.Decode(cell.text);
                }
                break;
            }
            case FieldKind::Integer:
            case FieldKind::Double:
            case FieldKind::Currency:
            case FieldKind::Timestamp:
                for (auto& row : result.rows) DecodeBinary(field, row[col]);
                break;
            default:
                break;
        }
    }
}

}  // namespace dbf::engine
