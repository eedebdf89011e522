/*
 * Writes a reproducible set of DBF tables with a matching dictionary and, on request, index files,
 * and returns exact counts of what went in. Generator::Run first lists the document kinds and
 * registers in the summary, because the later steps take table names from it by position. Each
 * step then describes its tables to the dictionary where they belong there, and adds rows through
 * the nested Table, which updates the summary counts as it writes. One random stream feeds the
 * steps in turn, so adding, removing or moving a draw changes the values drawn after it. The
 * dictionary is saved after the last table is described, and index files come last because their
 * sizes depend on the final record counts.
 */
#include "tools/demo_base/demo_base.h"

#include <iconv.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <memory>
#include <stdexcept>

#include "dbf/writer.h"
#include "tools/demo_base/schema.h"

namespace demo {

namespace {

using dbf::FieldDef;
using dbf::TableWriter;

// A constant instead of today's date, so that the same seed gives the same bytes on any day.
constexpr dbf::TableDate kStamp{2006, 12, 31};  // header date of every generated file
constexpr int kFirstYear = 2003, kYears = 4;

// splitmix64: the same numbers on every platform, unlike the standard distributions.
class Random {
  public:
    // Multiplying by an odd constant modulo 2^64 maps different seeds to different states, and the
    // offset keeps seed 0 from starting at state 0.
    explicit Random(uint64_t seed) : state_(seed * 0x9E3779B97F4A7C15ull + 0x632BE59BD9B4E019ull) {}
    uint64_t Next() {
        uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    // Gives 0 .. n - 1; n must be positive, since 0 would divide by zero.
    int Below(int n) { return static_cast<int>(Next() % static_cast<uint64_t>(n)); }

  private:
    uint64_t state_;
};

// Digits come out lowest first and are inserted at the front: 136 gives 28 ('S'), then 3, hence
// "3S". The do-while makes 0 come out as "0" and not as an empty string.
std::string Base36(uint64_t n) {
    static const char kDigits[] = "0123456789ABCDEFGHIJKLMNOPQRSTUVWXYZ";
    std::string s;
    do {
        s.insert(s.begin(), kDigits[n % 36]);
        n /= 36;
    } while (n != 0);
    return s;
}

// Text already at or over the width comes back whole, never cut.
std::string RightAlign(const std::string& s, size_t width) {
    return s.size() >= width ? s : std::string(width - s.size(), ' ') + s;
}

// Nine characters, the width of the ID fields: 37 becomes "    11   ". This holds for n below
// 36^6; a larger number would make the id wider.
std::string Id(uint64_t n) {
    return RightAlign(Base36(n), 6) + "   ";
}

std::string ToCp1251(const std::string& utf8) {
    struct Closer {
        void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
    };
    iconv_t raw = iconv_open("WINDOWS-1251", "UTF-8");
    if (raw == reinterpret_cast<iconv_t>(-1))
        throw std::runtime_error(std::string("no Windows-1251 conversion: ") +
                                 std::strerror(errno));
    std::unique_ptr<void, Closer> cd(raw);
    // Windows-1251 needs one byte per character and UTF-8 at least one, so the input's size is
    // always enough. "Цена" takes 8 bytes in and 4 out, and the resize below drops the rest.
    std::string out(utf8.size(), '\0');
    // iconv wants a non-const input pointer, though it moves the pointer and leaves the text
    // itself alone.
    char* in = const_cast<char*>(utf8.data());
    size_t inLeft = utf8.size();
    char* dst = out.data();
    size_t outLeft = out.size();
    if (iconv(raw, &in, &inLeft, &dst, &outLeft) == static_cast<size_t>(-1))
        throw std::runtime_error("text not representable in Windows-1251: " + utf8);
    out.resize(out.size() - outLeft);
    return out;
}

// Days since 2003-01-01 to YYYYMMDD.
std::string DayText(int day) {
    static const int kMonth[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    // Whole years are taken off first, then whole months. Day 424 less the 365 of 2003 leaves 59;
    // less January's 31 leaves 28, which is below the 29 of February 2004, so the result is
    // "20040229".
    int y = kFirstYear;
    for (;;) {
        // Plain division by four is enough for leap years here, as the days drawn stay within 2003
        // .. 2006.
        const int len = (y % 4 == 0) ? 366 : 365;
        if (day < len) break;
        day -= len;
        ++y;
    }
    int m = 0;
    for (;; ++m) {
        const int len = kMonth[m] + (m == 1 && y % 4 == 0 ? 1 : 0);
        if (day < len) break;
        day -= len;
    }
    char buf[40];
    std::snprintf(buf, sizeof buf, "%04d%02d%02d", y, m + 1, day + 1);
    return buf;
}

std::string Number(double v, int decimals) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.*f", decimals, v);
    return buf;
}

std::string Int(int64_t v) {
    return std::to_string(v);
}

// Cuts as well as fills, so the result is exactly `width` bytes. It counts bytes, so non-ASCII
// text must be converted to Windows-1251 beforehand.
std::string Pad(const std::string& s, size_t width) {
    std::string out = s.substr(0, width);
    out.resize(width, ' ');
    return out;
}

void SaveFile(const std::string& path, const std::string& bytes) {
    std::ofstream f(path, std::ios::binary | std::ios::trunc);
    f.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    // Closing before the check flushes the buffer, so a write that fails only at that point is
    // noticed too.
    f.close();
    if (!f) throw std::runtime_error("cannot write " + path);
}

// Holds literals only, which lets the table below be constexpr; Generator::Kind owns its title
// because further titles are built at run time.
struct KindSpec {
    int id;
    const char* title;
    bool hasLines;
};

// The order matters: document i takes the kind at position i % K, so moving an entry gives its
// documents to another kind.
constexpr KindSpec kKinds[] = {
    {12, "Приходная накладная", true},
    {27, "Расходная накладная", true},
    {45, "Счет покупателю", true},
    {101, "Платежное поручение", true},
    {136, "Приходный кассовый ордер", true},
    {230, "Расходный кассовый ордер", true},
    {311, "Доверенность", false},
    {498, "Возврат поставщику", true},
    {1024, "Перемещение", true},
    {2001, "Инвентаризация", true},
};

struct RegisterSpec {
    int id;
    const char* title;
};
// The numbers also name the fields: register 405 has SP406 and SP407 in its movements, SP406 and
// SP408 in its totals.
constexpr RegisterSpec kRegisters[] = {{405, "Остатки товаров"}, {1520, "Взаиморасчеты"}};

// The dictionary, written as the platform writes it: Windows-1251, CR LF. Titles are padded
// after the conversion, so that the padding counts characters.
class Dictionary {
  public:
    void Table(const std::string& name, const std::string& title) {
        text_ += "T=" + Pad(name, 10) + "|" + Pad(ToCp1251(title), 30) + "|" + name + "\r\n";
    }
    void Fields(const std::vector<FieldDef>& fields, const std::vector<std::string>& titles) {
        // `titles` needs an entry for each field, in the same order, including the fields that a
        // schema helper puts in front; an untitled field takes an empty string.
        for (size_t i = 0; i < fields.size(); ++i) {
            const auto& f = fields[i];
            text_ += "F=" + Pad(f.name, 10) + "|" + Pad(ToCp1251(titles[i]), 30) + "|" +
                     std::string(1, f.type) + "|" + Int(f.width) + "|" + Int(f.decimals) + "\r\n";
        }
    }
    void Comment(const std::string& line) { text_ += ToCp1251(line) + "\r\n"; }
    void Save(const std::string& path) const { SaveFile(path, text_); }

  private:
    std::string text_;
};

class Generator {
  public:
    Generator(std::string dir, uint32_t seed, int scale, const DemoShape& shape)
        : dir_(std::move(dir)), random_(seed), scale_(scale < 1 ? 1 : scale), shape_(shape) {}

    DemoBaseSummary Run() {
        std::filesystem::create_directories(dir_);
        // Kinds() gives the same order on each call, so position k here matches position k in
        // Documents(). Kind 136 becomes code "  3S" with tables DH136 and DT136.
        for (const Kind& k : Kinds()) {
            DemoKind kind{k.id, RightAlign(Base36(static_cast<uint64_t>(k.id)), 4),
                          "DH" + Int(k.id), k.hasLines ? "DT" + Int(k.id) : ""};
            summary_.kinds.push_back(kind);
        }
        for (const auto& r : kRegisters) {
            summary_.totals.push_back("RG" + Int(r.id));
            summary_.movements.push_back("RA" + Int(r.id));
        }
        dd_.Comment("#==Data Dictionary of the demo base");
        References();
        Documents();
        Totals();
        Constants();
        Catalogs();
        dd_.Save(dir_ + "/1Cv7.DD");
        if (shape_.indexes) Indexes();
        return summary_;
    }

  private:
    // Counts as it writes, so the summary always agrees with the files.
    class Table {
      public:
        // Unless `exactRules`, the table's third record is marked deleted too, so that even a
        // small base has deleted records everywhere.
        Table(Generator& g, const std::string& name, std::vector<FieldDef> fields,
              bool exactRules = false)
            : g_(g),
              name_(name),
              forceThird_(!exactRules),
              writer_(g.dir_ + "/" + name + ".DBF", std::move(fields), kStamp) {
            // Touching the three entries creates them at 0, so a table without rows still appears
            // in the summary and gets its index file.
            g_.summary_.records[name_];
            g_.summary_.deleted[name_];
            g_.summary_.old[name_];
        }
        // Returns whether the record went in marked deleted.
        bool Add(const std::vector<std::string>& values, bool deleted = false, bool old = false) {
            // The || stops early for records passed in as deleted, so written_ counts only the
            // others, and the third of those is the one forced. With `exactRules` the caller's
            // flag stands unchanged.
            deleted = deleted || (forceThird_ && written_++ == 2);
            // The views borrow the caller's strings and are good only during this call; the vector
            // is kept to reuse its storage.
            views_.assign(values.begin(), values.end());
            writer_.Add(views_, deleted);
            ++g_.summary_.records[name_];
            if (deleted) ++g_.summary_.deleted[name_];
            // A record already deleted is not counted as old, because the cleaning marks active
            // records only.
            if (old && !deleted) ++g_.summary_.old[name_];
            return deleted;
        }
        void Finish() { writer_.Finish(); }

      private:
        Generator& g_;
        std::string name_;
        bool forceThird_;
        int written_ = 0;
        TableWriter writer_;
        std::vector<std::string_view> views_;
    };

    // The ten fixed kinds, then the shape's others.
    struct Kind {
        int id;
        std::string title;
        bool hasLines;
    };
    std::vector<Kind> Kinds() const {
        std::vector<Kind> kinds;
        for (const KindSpec& k : kKinds) kinds.push_back({k.id, k.title, k.hasLines});
        // Starts after the fixed kinds, so the first extra one is 5010, titled as number 11. A
        // shape asking for fewer than ten still gets all ten.
        for (int k = static_cast<int>(kinds.size()); k < shape_.kinds; ++k)
            kinds.push_back({5000 + k, "Документ вида " + Int(k + 1), true});
        return kinds;
    }

    // Also the upper bound for ItemId, so that each item id drawn has a row in SC84. At scale 1
    // there are 11 items and 5 firms.
    int Items() const { return 10 + scale_; }
    int Firms() const { return 5 + scale_ / 10; }

    void References() {
        const std::vector<FieldDef> goods = {
            {"ID", 'C', 9},       {"PARENTID", 'C', 9}, {"CODE", 'C', 8},     {"DESCR", 'C', 25},
            {"ISFOLDER", 'N', 1}, {"ISMARK", 'C', 1},   {"VERSTAMP", 'N', 6}, {"SP85", 'N', 14, 2}};
        dd_.Table("SC84", "Номенклатура");
        dd_.Fields(goods, {"", "", "Код", "Наименование", "", "", "", "Цена"});
        Table sc84(*this, "SC84", goods);
        // Two draws share this braced list, which is safe for reproducibility because its elements
        // are evaluated left to right, unlike the arguments of a call.
        for (int j = 0; j < Items(); ++j)
            sc84.Add({Id(static_cast<uint64_t>(j) + 1), "     0   ", Int(j + 1),
                      ToCp1251("Товар " + Int(j + 1)), "2", " ", Int(random_.Below(999999)),
                      Number(random_.Below(1000000) / 100.0, 2)},
                     j % 23 == 7);
        sc84.Finish();

        const std::vector<FieldDef> firms = {
            {"ID", 'C', 9},       {"PARENTID", 'C', 9}, {"CODE", 'C', 8},  {"DESCR", 'C', 40},
            {"ISFOLDER", 'N', 1}, {"ISMARK", 'C', 1},   {"SP151", 'C', 12}};
        dd_.Table("SC150", "Контрагенты");
        dd_.Fields(firms, {"", "", "Код", "Наименование", "", "", "ИНН"});
        Table sc150(*this, "SC150", firms);
        // The sum is computed in 64 bits, as 7700000000 does not fit in 32, and always has ten
        // digits.
        for (int j = 0; j < Firms(); ++j)
            sc150.Add({Id(static_cast<uint64_t>(j) + 1), "     0   ", Int(j + 1),
                       ToCp1251("ООО \"Фирма " + Int(j + 1) + "\""), "2", " ",
                       Int(7700000000 + random_.Below(99999999))});
        sc150.Finish();
    }

    std::string ItemId() { return Id(static_cast<uint64_t>(random_.Below(Items())) + 1); }

    // Opens all document tables first and then walks the documents once, adding each one's rows to
    // the tables it belongs in. `heads`, `lines` and the specs share the index k; `moves` shares
    // its index with summary_.movements.
    void Documents() {
        const int64_t docs = 100LL * scale_;
        const FieldList journal = JournalFields();
        dd_.Table("1SJOURN", "Журнал документов");
        dd_.Fields(journal, {"Журнал", "Документ", "Вид документа", "", "Дата", "Время", "Номер",
                             "Проведен"});
        // Exact rules here and for the headers: a forced deletion would go unseen by the flags
        // computed below, and both kindNamed and the counts by kind rely on them.
        Table jour(*this, "1SJOURN", journal, true);

        const std::vector<Kind> specs = Kinds();
        std::vector<std::unique_ptr<Table>> heads, lines;
        for (size_t k = 0; k < specs.size(); ++k) {
            // Leaves room for a kind's fields under its own number: kind 136 has SP1361 .. SP1363
            // in the header and SP1364 .. SP1366 in the lines.
            const int base = specs[k].id * 10;
            const FieldList head = HeaderFields({{"SP" + Int(base + 1), 'C', 9},
                                                 {"SP" + Int(base + 2), 'N', 14, 2},
                                                 {"SP" + Int(base + 3), 'C', 30}});
            const std::string& name = summary_.kinds[k].header;
            dd_.Table(name, specs[k].title);
            dd_.Fields(head, {"Документ", "Контрагент", "Сумма", "Комментарий"});
            heads.push_back(std::make_unique<Table>(*this, name, head, true));
            if (specs[k].hasLines) {
                const FieldList line = LinesFields({{"SP" + Int(base + 4), 'C', 9},
                                                    {"SP" + Int(base + 5), 'N', 12, 3},
                                                    {"SP" + Int(base + 6), 'N', 14, 2}});
                lines.push_back(std::make_unique<Table>(*this, summary_.kinds[k].lines, line));
            } else {
                // The empty slot keeps this vector in step with `heads` for the kind without
                // lines.
                lines.push_back(nullptr);
            }
        }
        std::vector<std::unique_ptr<Table>> moves;
        for (const auto& r : kRegisters) {
            const FieldList move = MovementFields(
                {{"SP" + Int(r.id + 1), 'C', 9}, {"SP" + Int(r.id + 2), 'N', 15, 3}});
            const std::string name = "RA" + Int(r.id);
            dd_.Table(name, std::string("Движения: ") + r.title);
            dd_.Fields(move, {"Документ", "Строка", "Приход/расход", "Товар", "Количество"});
            moves.push_back(std::make_unique<Table>(*this, name, move));
        }
        const std::vector<FieldDef> entry = {{"DOCID", 'C', 9},   {"LINENO", 'N', 4},
                                             {"ACCDTID", 'C', 9}, {"ACCKTID", 'C', 9},
                                             {"SUM", 'N', 15, 2}, {"DATE", 'D', 8}};
        Table entries(*this, "1SENTRY", entry);
        const std::vector<FieldDef> oper = {
            {"DOCID", 'C', 9}, {"DATE", 'D', 8}, {"SUMMA", 'N', 15, 2}, {"DESCR", 'C', 50}};
        Table opers(*this, "1SOPER", oper);
        Table crdocs(*this, "1SCRDOC", ChildDocumentFields());

        // 1461 days, the one extra being 29 February 2004. Day 0 is 20030101, day 731 the cut-off
        // and day 1460 is 20061231.
        const int span = 365 * kYears + 1;
        // The analysis learns a kind from the journal row of the first live header of its
        // table: that row is never deleted, or a base of many kinds has kinds nobody can name.
        std::vector<bool> kindNamed(specs.size(), false);
        for (int64_t i = 0; i < docs; ++i) {
            const size_t k = static_cast<size_t>(i % static_cast<int64_t>(specs.size()));
            const DemoKind& kind = summary_.kinds[k];
            const std::string id = Id(static_cast<uint64_t>(i + 1));
            // Drawn even when a rule below replaces the date, so those rules do not shift the
            // stream.
            const int day = random_.Below(span);
            std::string date = DayText(day);
            // This rule and the next never meet: the first needs i to leave 3 modulo 5, the second
            // 1.
            if (i % 25 == 3) date = "20050101";
            if (i % 40 == 11) date = "        ";
            // YYYYMMDD text sorts as dates do, but blanks sort before digits, so they are excluded
            // separately. The cut-off day itself is not old.
            const bool old = date != "        " && date < "20050101";
            const bool headDeleted = i % 61 == 5 || (i >= 20 && i < 30);
            // With ten kinds, document 5 has a deleted header, so document 15 names its kind.
            // Document 12 loses its journal row because document 2 already named that kind; with
            // 150 kinds it is the first of its own and keeps the row.
            const bool namesKind = !headDeleted && !kindNamed[k];
            if (namesKind) kindNamed[k] = true;
            const bool journalDeleted = (i % 53 == 17 || i == 12) && !namesKind;
            const bool live = old && !journalDeleted;  // what the join statements reach
            // 2176782336 is 36^6, so the time has at most six base 36 digits.
            jour.Add({Int(1 + static_cast<int>(k % 3)), id, kind.code, "1", date,
                      Base36(random_.Next() % 2176782336ull), Pad(Int(100000 + i), 10),
                      Int(random_.Below(2))},
                     journalDeleted, old);
            // Can be counted from the flags alone because the journal table forces no deletion of
            // its own.
            if (live) ++summary_.oldByKind["1SJOURN"][kind.code];

            heads[k]->Add(
                {id, Id(static_cast<uint64_t>(random_.Below(Firms())) + 1),
                 Number(random_.Below(10000000) / 100.0, 2), ToCp1251(i % 7 == 0 ? "Срочно" : "")},
                headDeleted, live);
            // Every draw in its own statement: the order of a call's arguments is unspecified,
            // and the bytes must not depend on the compiler.
            if (lines[k]) {
                const int n = 1 + random_.Below(6);
                for (int l = 1; l <= n; ++l) {
                    const bool drop = random_.Below(97) == 0;
                    lines[k]->Add({id, Int(l), ItemId(), Number(random_.Below(100000) / 1000.0, 3),
                                   Number(random_.Below(1000000) / 100.0, 2)},
                                  drop, live);
                }
            }
            for (size_t r = 0; r < moves.size(); ++r) {
                const int n = random_.Below(3);
                for (int l = 1; l <= n; ++l) {
                    const bool drop = random_.Below(89) == 0;
                    // The returned flag is used and not `drop`, since this table also forces one
                    // deletion that `drop` does not show.
                    const bool deleted = moves[r]->Add({id, Int(l), Int(random_.Below(2)), ItemId(),
                                                        Number(random_.Below(1000000) / 1000.0, 3)},
                                                       drop, live);
                    if (live && !deleted) ++summary_.oldByKind[summary_.movements[r]][kind.code];
                }
            }
            // These three tables carry the document's date themselves, so they count by `old`,
            // whatever the state of the journal row. With ten kinds only the first three ever get
            // entries.
            if (i % 10 < 3) {
                const bool drop = random_.Below(71) == 0;
                entries.Add(
                    {id, "1", ItemId(), ItemId(), Number(random_.Below(10000000) / 100.0, 2), date},
                    drop, old);
            }
            if (i % 4 == 0) {
                const bool drop = random_.Below(71) == 0;
                opers.Add({id, date, Number(random_.Below(10000000) / 100.0, 2),
                           ToCp1251("Операция по документу " + Int(i + 1))},
                          drop, old);
            }
            if (i % 5 == 0) {
                const bool drop = random_.Below(71) == 0;
                crdocs.Add(
                    {Int(kind.id), "O1" + Pad(Base36(static_cast<uint64_t>(i + 7)), 21), date, id},
                    drop, old);
            }
        }
        jour.Finish();
        for (auto& t : heads) t->Finish();
        for (auto& t : lines)
            if (t) t->Finish();
        for (auto& t : moves) t->Finish();
        entries.Finish();
        opers.Finish();
        crdocs.Finish();
    }

    void Totals() {
        for (const auto& r : kRegisters) {
            const FieldList total =
                TotalsFields({{"SP" + Int(r.id + 1), 'C', 9}, {"SP" + Int(r.id + 3), 'N', 15, 3}});
            const std::string name = "RG" + Int(r.id);
            dd_.Table(name, std::string("Итоги: ") + r.title);
            dd_.Fields(total, {"Период", "Товар", "Остаток"});
            Table t(*this, name, total);
            // Runs on across the months, so the blank and deleted rows fall on different items
            // from month to month. At scale 1 it reaches 480 rows, 10 items in each of 48 months.
            int n = 0;
            for (int m = 0; m < 12 * kYears; ++m) {
                char period[40];
                // m = 24 gives "20050101", so just the first 24 months count as old.
                std::snprintf(period, sizeof period, "%04d%02d01", kFirstYear + m / 12, m % 12 + 1);
                for (int item = 0; item < 10 + scale_ / 10; ++item, ++n) {
                    const bool blank = n % 101 == 7;
                    const std::string p = blank ? "        " : period;
                    t.Add({p, Id(static_cast<uint64_t>(item) + 1),
                           Number(random_.Below(10000000) / 1000.0, 3)},
                          n % 113 == 1, !blank && p < "20050101");
                }
            }
            t.Finish();
        }
    }

    void Constants() {
        Table t(*this, "1SCONST", ConstantFields());
        const int span = 365 * kYears + 1;
        for (int j = 0; j < 40 + scale_; ++j) {
            const bool keep = j % 4 == 0;
            std::string date = DayText(random_.Below(span));
            // When both date rules apply, the blank wins because it comes second: j = 158 leaves 2
            // modulo 13 and 5 modulo 17.
            if (j % 13 == 2) date = "20050101";
            if (j % 17 == 5) date = "        ";
            const bool old = date != "        " && date < "20050101";
            // ItemId() draws only for rows that are not kept, so kept rows use one number fewer
            // from the stream. They never count as old, whatever their date.
            t.Add({keep ? "     0   " : ItemId(), Int(100 + j % 50), date,
                   Number(random_.Below(100000) / 100.0, 2)},
                  j % 37 == 30, old && !keep);
        }
        t.Finish();
    }

    // Small catalog tables, each in the dictionary as the platform lists them.
    void Catalogs() {
        const std::vector<FieldDef> fields = {
            {"ID", 'C', 9},       {"PARENTID", 'C', 9}, {"CODE", 'C', 8},    {"DESCR", 'C', 25},
            {"ISFOLDER", 'N', 1}, {"ISMARK", 'C', 1},   {"VERSTAMP", 'N', 6}};
        // This is the last step that draws, so changing the number of catalogs leaves the rows of
        // the other tables as they were. Sizes cycle through 5 .. 24 rows, enough for the forced
        // deletion in each table.
        for (int c = 0; c < shape_.catalogs; ++c) {
            const std::string name = "SC" + Int(3000 + c);
            dd_.Table(name, "Справочник " + Int(c + 1));
            dd_.Fields(fields, {"", "", "Код", "Наименование", "", "", ""});
            Table t(*this, name, fields);
            for (int j = 0; j < 5 + c % 20; ++j)
                t.Add({Id(static_cast<uint64_t>(j) + 1), "     0   ", Int(j + 1),
                       ToCp1251("Элемент " + Int(j + 1)), "2", " ", Int(random_.Below(999999))});
            t.Finish();
        }
    }

    // An index file beside every table, of a size that grows with the table's records.
    void Indexes() const {
        for (const auto& [name, records] : summary_.records) {
            // Two blocks plus eight bytes per record, rounded down to whole blocks: 100 records
            // give 2 + 800 / 512 = 3 blocks, or 1536 bytes. Deleted records count too.
            const auto blocks = static_cast<size_t>(2 + records * 8 / 512);
            const std::string bytes(blocks * 512, '\0');
            SaveFile(dir_ + "/" + name + ".CDX", bytes);
        }
    }

    std::string dir_;
    // Shared by all steps; its position depends on each draw made so far.
    Random random_;
    int scale_;
    DemoShape shape_;
    Dictionary dd_;
    DemoBaseSummary summary_;
};

}  // namespace

DemoBaseSummary GenerateDemoBase(const std::string& dir, uint32_t seed, int scale,
                                 const DemoShape& shape) {
    return Generator(dir, seed, scale, shape).Run();
}

}  // namespace demo
